# Writes OUT, a header defining VESMARIKA_VERSION as git's name of the commit SOURCE_DIR is
# at (`git describe --always --dirty`; "unknown" without git), run at every build of the
# capture; the header is rewritten only when the name changes, so nothing rebuilds for it
# otherwise.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND git describe --always --dirty WORKING_DIRECTORY "${SOURCE_DIR}"
                OUTPUT_VARIABLE version OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
if(failed OR NOT version)
  set(version unknown)
endif()
file(CONFIGURE OUTPUT "${OUT}" CONTENT "#define VESMARIKA_VERSION \"@version@\"\n" @ONLY)
