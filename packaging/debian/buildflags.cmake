# The native programs, the packaged one among them, are compiled and linked with the
# flags Debian builds its own packages with: dpkg-buildflags with every hardening
# feature (the stack protector, fortified calls, -z relro -z now; PIE is the compiler's
# default here). Its reproducible features are left out: the folder maps of the top
# level already put fixed names in place of the source and build folders.
# QUILLO_DEBIAN_BUILDFLAGS=OFF builds without them; sanitized builds never take them.
option(QUILLO_DEBIAN_BUILDFLAGS "compile and link the native programs with dpkg-buildflags' hardening" ON)
if(WIN32 OR QUILLO_SANITIZERS OR NOT QUILLO_DEBIAN_BUILDFLAGS)
  return()
endif()
find_program(QUILLO_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT QUILLO_DPKG_BUILDFLAGS)
  message(FATAL_ERROR "dpkg-buildflags (Debian's dpkg-dev, which tools/install-deps installs) is missing; "
                      "-DQUILLO_DEBIAN_BUILDFLAGS=OFF builds without the hardening")
endif()
foreach(kind CFLAGS CXXFLAGS CPPFLAGS LDFLAGS)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env "DEB_BUILD_MAINT_OPTIONS=hardening=+all reproducible=-all"
                          ${QUILLO_DPKG_BUILDFLAGS} --get ${kind}
                  OUTPUT_VARIABLE flags RESULT_VARIABLE result OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed (${result})")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  set(debian_${kind} ${flags})
endforeach()
add_compile_options("$<$<COMPILE_LANGUAGE:C>:${debian_CFLAGS};${debian_CPPFLAGS}>"
                    "$<$<COMPILE_LANGUAGE:CXX>:${debian_CXXFLAGS};${debian_CPPFLAGS}>")
add_link_options(${debian_LDFLAGS})
