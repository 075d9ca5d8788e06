# libFuzzer targets. The native tree compiles with g++, which has no libFuzzer, so each
# fuzzer is compiled by clang++ in a custom command of its own, with AddressSanitizer
# and UndefinedBehaviorSanitizer, and run by CTest for a bounded time.
option(QUILLO_FUZZ "Build the libFuzzer targets and run them in the tests (needs clang++)" ON)
if(QUILLO_FUZZ)
  find_program(QUILLO_CLANGXX NAMES clang++ clang++-14 REQUIRED)
endif()

# quillo_add_fuzzer(name SOURCES ... SEEDS dir SECONDS n): builds bin/<name> from the
# sources (relative to the project root; list the headers too, they are dependencies)
# and adds the CTest test Fuzz.<name>. The seed folder stays untouched: inputs libFuzzer
# finds go to <name>-work in the build tree, a failing input to <name>-crash-<hash>.
function(quillo_add_fuzzer name)
  if(NOT QUILLO_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "SEEDS;SECONDS" "SOURCES" ${ARGN})
  set(exe ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${name})
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}-work)
  set(inputs "")
  set(sources "")
  foreach(s ${F_SOURCES})
    list(APPEND inputs ${PROJECT_SOURCE_DIR}/${s})
    if(s MATCHES "\\.cpp$")
      list(APPEND sources ${PROJECT_SOURCE_DIR}/${s})
    endif()
  endforeach()
  add_custom_command(
    OUTPUT ${exe}
    COMMAND ${QUILLO_CLANGXX} -std=c++17 -g -O1 -Wall -Wextra
            -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all
            -I${PROJECT_SOURCE_DIR} ${sources} -o ${exe}
    DEPENDS ${inputs}
    COMMENT "Building fuzzer ${name} with clang++"
    VERBATIM)
  add_custom_target(${name} ALL DEPENDS ${exe})
  file(MAKE_DIRECTORY ${work})
  add_test(NAME Fuzz.${name}
           COMMAND ${exe} -max_total_time=${F_SECONDS} -max_len=512 -timeout=10
                   -print_final_stats=1 -artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/${name}- ${work} ${F_SEEDS}
           WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(Fuzz.${name} PROPERTIES TIMEOUT 300
                       ENVIRONMENT "UBSAN_OPTIONS=print_stacktrace=1")
endfunction()
