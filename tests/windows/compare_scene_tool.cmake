# Runs quillomarent-scene natively and under Wine with the same arguments and fails on
# the first difference in output or exit code, showing what each printed on stderr.
# One command line a case, split at blanks: a CMake list of lists would flatten into
# single arguments.
set(cases
  ""
  "--frames 500"
  "--seed 4294967295 --frames 250 --main-colour 129 --change-rate 7.5"
  "--seed 0 --frames 2000 --main-colour -40 --change-rate 0.001"
  "--frames 50 --change-rate 1e-40"
  "--frames 50 --change-rate 1e-320"
  "--version"
  "--frames x")
foreach(shown IN LISTS cases)
  separate_arguments(argv UNIX_COMMAND "${shown}")
  execute_process(COMMAND ${NATIVE_EXE} ${argv} OUTPUT_VARIABLE native_out RESULT_VARIABLE native_rc
                  ERROR_VARIABLE native_err)
  execute_process(COMMAND wine ${WINDOWS_EXE} ${argv} OUTPUT_VARIABLE windows_out RESULT_VARIABLE windows_rc
                  ERROR_VARIABLE windows_err)
  if(NOT native_rc STREQUAL windows_rc)
    message(FATAL_ERROR "[${shown}] exit code: native ${native_rc}, windows ${windows_rc}\n"
                        "native stderr: ${native_err}\nwindows stderr: ${windows_err}")
  endif()
  if(NOT native_out STREQUAL windows_out)
    string(LENGTH "${native_out}" n)
    string(LENGTH "${windows_out}" w)
    message(FATAL_ERROR "[${shown}] output differs (native ${n} bytes, windows ${w} bytes)")
  endif()
  string(LENGTH "${native_out}" n)
  message(STATUS "[${shown}] same ${n} bytes, exit ${native_rc}")
endforeach()
