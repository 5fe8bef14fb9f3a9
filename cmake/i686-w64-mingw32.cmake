set(CMAKE_SYSTEM_PROCESSOR i686)
set(MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
# The show's address space (the soundtrack, the render targets, the driver's mappings)
# needs more than the 2 GB a 32-bit program gets without this flag; 64-bit Windows then
# gives it 4 GB.
string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -Wl,--large-address-aware")
