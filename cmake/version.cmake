# The release version, from `git describe --tags --always --dirty` over the base version of
# project(): one string for the programs, the Windows version resource, the Debian package
# and the names in dist/.
#
#   tag v1.2.0 on the commit           1.2.0
#   3 commits after the tag v1.2.0     1.2.0+3.g1a2b3c4
#   no tag at all                      BASE+g1a2b3c4 (BASE: the project's VERSION)
#   uncommitted changes                ... .dirty appended (1.2.0+3.g1a2b3c4.dirty)
#   no git (a source archive)          BASE
# Every form is a valid upstream part of a Debian version and sorts after the base.
#
# Included from CMakeLists.txt it sets VESMARIKA_VERSION; run as a script,
# `cmake -P cmake/version.cmake`, it prints the string (tools/release.sh), with the base
# read from the project() line of CMakeLists.txt.
function(vesmarika_describe_version base out)
  find_package(Git QUIET)
  set(described "")
  if(GIT_FOUND)
    execute_process(COMMAND "${GIT_EXECUTABLE}" describe --tags --always --dirty
                    WORKING_DIRECTORY "${CMAKE_CURRENT_LIST_DIR}/.."
                    OUTPUT_VARIABLE described OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE failed ERROR_QUIET)
    if(failed)
      set(described "")
    endif()
  endif()
  set(version "${base}")
  if(described MATCHES "^v?([0-9][0-9.]*)(-([0-9]+)-g([0-9a-f]+))?(-dirty)?$")
    set(version "${CMAKE_MATCH_1}")
    if(CMAKE_MATCH_2)
      set(version "${version}+${CMAKE_MATCH_3}.g${CMAKE_MATCH_4}")
    endif()
    if(CMAKE_MATCH_5)
      set(version "${version}.dirty")
    endif()
  elseif(described MATCHES "^([0-9a-f]+)(-dirty)?$")
    set(version "${base}+g${CMAKE_MATCH_1}")
    if(CMAKE_MATCH_2)
      set(version "${version}.dirty")
    endif()
  endif()
  set(${out} "${version}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/../CMakeLists.txt" line REGEX "^project\\(vesmarika VERSION ")
  string(REGEX REPLACE "^project\\(vesmarika VERSION ([0-9.]+).*" "\\1" base "${line}")
  vesmarika_describe_version("${base}" version)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "${version}")
else()
  if(NOT VESMARIKA_VERSION)  # -DVESMARIKA_VERSION=... names it outright
    vesmarika_describe_version("${PROJECT_VERSION}" VESMARIKA_VERSION)
  endif()
  # Its four-number form for the Windows version resource: MAJOR.MINOR.PATCH and the
  # commits since the tag.
  set(version_numbers 0 0 0 0)
  if(VESMARIKA_VERSION MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)(\\+([0-9]+)\\.g)?")
    set(version_numbers ${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3} 0)
    if(CMAKE_MATCH_5)
      list(REMOVE_AT version_numbers 3)
      list(APPEND version_numbers ${CMAKE_MATCH_5})
    endif()
  endif()
  list(JOIN version_numbers "," VESMARIKA_VERSION_NUMBERS)
  list(JOIN version_numbers "." VESMARIKA_VERSION_NUMBERS_DOTTED)
  message(STATUS "VESMARIKA version: ${VESMARIKA_VERSION} (${VESMARIKA_VERSION_NUMBERS_DOTTED})")
endif()
