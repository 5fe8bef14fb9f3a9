set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
# The tests run under Wine; 32-bit code cannot run on the build machines, so the i686 build
# has no emulator and builds no tests.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
