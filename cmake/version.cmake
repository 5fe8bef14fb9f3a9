# The build's version: VESMARIKA_VERSION as given (-DVESMARIKA_VERSION=...), else what
# `git describe --tags --always --dirty` says of the source tree, else "0.0.0-unknown"
# (a tree outside git). VESMARIKA_VERSION_NUMBERS is its four-number form for the Windows
# version resource: the leading MAJOR.MINOR.PATCH of a tag (0.0.0 when there is none) and
# the commits since that tag.
if(NOT VESMARIKA_VERSION)
  execute_process(COMMAND git describe --tags --always --dirty
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE VESMARIKA_VERSION
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE git_result)
  if(NOT git_result EQUAL 0 OR NOT VESMARIKA_VERSION)
    set(VESMARIKA_VERSION 0.0.0-unknown)
  endif()
endif()
set(version_numbers 0 0 0 0)
if(VESMARIKA_VERSION MATCHES "^v?([0-9]+)\\.([0-9]+)\\.([0-9]+)(-([0-9]+)-g)?")
  set(version_numbers ${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3} 0)
  if(CMAKE_MATCH_5)
    list(REMOVE_AT version_numbers 3)
    list(APPEND version_numbers ${CMAKE_MATCH_5})
  endif()
endif()
list(JOIN version_numbers "," VESMARIKA_VERSION_NUMBERS)
list(JOIN version_numbers "." VESMARIKA_VERSION_NUMBERS_DOTTED)
message(STATUS "VESMARIKA version: ${VESMARIKA_VERSION} (${VESMARIKA_VERSION_NUMBERS_DOTTED})")
