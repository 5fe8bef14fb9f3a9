# The Windows build's tests, run under Wine (x86-64 only: 32-bit code cannot run here).
# tests/windows/wine_env.sh gives them a private Wine prefix and a PulseAudio null sink.
set(WINE_TESTS ${CMAKE_CURRENT_LIST_DIR})
set(VESMARIKA_LINUX_SOUNDTRACK ${CMAKE_SOURCE_DIR}/build-ci/vesmarika-soundtrack CACHE FILEPATH
    "The Linux soundtrack program the soundtrack under Wine is compared with")

add_test(NAME unit_tests_wine COMMAND bash ${WINE_TESTS}/wine_run.sh $<TARGET_FILE:vesmarika_unit_tests>)
add_test(NAME show_under_wine COMMAND bash ${WINE_TESTS}/show_under_wine.sh $<TARGET_FILE:vesmarika>)
add_test(NAME bank_and_device_under_wine
  COMMAND bash ${WINE_TESTS}/bank_and_device_under_wine.sh $<TARGET_FILE:vesmarika> ${CMAKE_BINARY_DIR}/drivers/gm.dls)
add_test(NAME soundtrack_under_wine
  COMMAND bash ${WINE_TESTS}/soundtrack_under_wine.sh $<TARGET_FILE:vesmarika-soundtrack> ${VESMARIKA_LINUX_SOUNDTRACK})
set_tests_properties(unit_tests_wine show_under_wine bank_and_device_under_wine soundtrack_under_wine
  PROPERTIES LABELS wine TIMEOUT 900)
# Both open the show's full-screen window: one at a time, so the screenshot and the key
# go to the right one.
set_tests_properties(show_under_wine bank_and_device_under_wine PROPERTIES RESOURCE_LOCK show_window)
