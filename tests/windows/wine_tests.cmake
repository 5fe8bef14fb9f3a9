# The Windows build's tests, run under Wine (x86-64 only: 32-bit code cannot run here).
# tests/windows/wine-env.sh gives them a private Wine prefix and a PulseAudio null sink.
set(WINE_RUN bash ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
add_test(NAME unit_tests_wine COMMAND ${WINE_RUN} $<TARGET_FILE:vesmarika_unit_tests>)
set_tests_properties(unit_tests_wine PROPERTIES LABELS wine TIMEOUT 900)
