# The release's one date, for the Debian package's members, its changelog and the manual
# page: SOURCE_DATE_EPOCH when it is set, else the last commit's; a tree that is no git
# clone and has no SOURCE_DATE_EPOCH gets 1980-01-01, the zip's date. Fixed by the
# source, never the build's own clock, so that a build again gives the same bytes.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoch "$ENV{SOURCE_DATE_EPOCH}")
else()
  execute_process(COMMAND git -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct
                  OUTPUT_VARIABLE epoch RESULT_VARIABLE git_result OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT git_result EQUAL 0)
    set(epoch 315532800)
  endif()
endif()
if(NOT epoch MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH '${epoch}' is not a number of seconds")
endif()
set(QUILLO_SOURCE_DATE_EPOCH ${epoch})
# As the manual page's .TH gives it: YYYY-MM-DD, in UTC.
set(saved_epoch "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} ${epoch})
string(TIMESTAMP QUILLO_RELEASE_DAY "%Y-%m-%d" UTC)
set(ENV{SOURCE_DATE_EPOCH} "${saved_epoch}")
