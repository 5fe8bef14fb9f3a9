# The Windows build's tests, run under Wine (x86-64 only: 32-bit code cannot run here).
# tests/windows/wine_env.sh gives them a private Wine prefix and a PulseAudio null sink.
set(WINE_TESTS ${CMAKE_CURRENT_LIST_DIR})
set(VESMARIKA_LINUX_SOUNDTRACK ${CMAKE_SOURCE_DIR}/build-ci/vesmarika-soundtrack CACHE FILEPATH
    "The Linux soundtrack program the soundtrack under Wine is compared with")
set(VESMARIKA_LINUX_SHOW ${CMAKE_SOURCE_DIR}/build-ci/vesmarika CACHE FILEPATH
    "The Linux show whose report the show under Wine is compared with")
set(VESMARIKA_WIN32_SHOW ${CMAKE_SOURCE_DIR}/build-win32/vesmarika.exe CACHE FILEPATH
    "The i686 show (tools/build-windows.sh) whose PE headers are read beside the x64 one's")
set(VESMARIKA_LINUX_FRAME_PICTURE ${CMAKE_SOURCE_DIR}/build-ci/tests/vesmarika_frame_picture CACHE FILEPATH
    "The Linux frame picture program the pictures under Wine are compared with")

# Read from the files, no Wine needed; the label keeps it with the Windows build's tests.
add_test(NAME pe_headers
  COMMAND bash ${WINE_TESTS}/pe_headers.sh $<TARGET_FILE:vesmarika> ${VESMARIKA_WIN32_SHOW} ${VESMARIKA_VERSION})
set_tests_properties(pe_headers PROPERTIES LABELS wine)
add_test(NAME unit_tests_wine COMMAND bash ${WINE_TESTS}/wine_run.sh $<TARGET_FILE:vesmarika_unit_tests>)
add_test(NAME show_under_wine
  COMMAND bash ${WINE_TESTS}/show_under_wine.sh $<TARGET_FILE:vesmarika> ${VESMARIKA_LINUX_SHOW}
          $<TARGET_FILE:vesmarika_start_up_answers>)
add_test(NAME device_under_wine
  COMMAND bash ${WINE_TESTS}/device_under_wine.sh $<TARGET_FILE:vesmarika> ${CMAKE_BINARY_DIR}/drivers/gm.dls)
add_test(NAME bank_search_under_wine
  COMMAND bash ${WINE_TESTS}/bank_search_under_wine.sh $<TARGET_FILE:vesmarika-soundtrack>
          ${CMAKE_BINARY_DIR}/drivers/gm.dls)
# On its own 1920 x 1080 screen, where 1280 x 720 cannot be set.
add_test(NAME refused_mode_under_wine COMMAND bash ${WINE_TESTS}/refused_mode_under_wine.sh $<TARGET_FILE:vesmarika>)
add_test(NAME soundtrack_under_wine
  COMMAND bash ${WINE_TESTS}/soundtrack_under_wine.sh $<TARGET_FILE:vesmarika-soundtrack> ${VESMARIKA_LINUX_SOUNDTRACK})
add_test(NAME picture_under_wine
  COMMAND bash ${WINE_TESTS}/picture_under_wine.sh $<TARGET_FILE:vesmarika_frame_picture> ${VESMARIKA_LINUX_FRAME_PICTURE})
add_test(NAME director_under_wine COMMAND bash ${WINE_TESTS}/director_under_wine.sh $<TARGET_FILE:vesmarika-director>)
add_test(NAME keys_under_wine COMMAND bash ${WINE_TESTS}/keys.sh $<TARGET_FILE:vesmarika_key_echo> wine)
set_tests_properties(unit_tests_wine show_under_wine device_under_wine bank_search_under_wine refused_mode_under_wine
  soundtrack_under_wine picture_under_wine director_under_wine keys_under_wine PROPERTIES LABELS wine TIMEOUT 900)
# These open windows on the display: one at a time, so the show's screenshot and its key
# go to the show.
set_tests_properties(show_under_wine device_under_wine picture_under_wine director_under_wine keys_under_wine
  PROPERTIES RESOURCE_LOCK show_window)
