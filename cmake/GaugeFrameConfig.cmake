# GaugeFrameConfig.cmake: find_package(GaugeFrame) for a gauge project
# built against the installed kit (make install PREFIX=DIR).  It gives
#   add_gauge_module, add_gauge_code_library, GAUGE_CODE_FLAGS
#                        (GaugeModule.cmake, which says what they do)
#   GAUGE_PANELHOST      the command that runs the kit's bench under Wine,
#                        for tests: add_test(... COMMAND ${GAUGE_PANELHOST} check ...)
#   GAUGE_KIT_DIR        the kit's folder
#   GAUGE_TOOLCHAIN_FILE the kit's cross-compiling toolchain
# The toolchain cannot come from here: CMake reads it only before
# project(), so the project sets CMAKE_TOOLCHAIN_FILE itself (the template
# does) and this file stops, saying so, when it did not.
get_filename_component(GAUGE_KIT_DIR "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
set(GAUGE_TOOLCHAIN_FILE ${CMAKE_CURRENT_LIST_DIR}/i686-w64-mingw32.cmake)
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Windows" OR NOT CMAKE_SIZEOF_VOID_P EQUAL 4)
  message(FATAL_ERROR
    "GaugeFrame: gauge modules are 32-bit Windows DLLs, built with the kit's cross compiler, and this "
    "build folder was configured without it.  CMake takes the toolchain only before project(): write\n"
    "  set(CMAKE_TOOLCHAIN_FILE ${GAUGE_TOOLCHAIN_FILE})\n"
    "above project() in CMakeLists.txt, or configure a new build folder with\n"
    "  cmake -DCMAKE_TOOLCHAIN_FILE=${GAUGE_TOOLCHAIN_FILE} -S . -B build")
endif()
# A module's resources (bitmaps, version) are compiled by windres.
enable_language(RC)
set(GAUGE_FRAME_INCLUDE_DIR ${GAUGE_KIT_DIR}/include/gauge_frame)
set(GAUGE_FRAME_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/../src)
include(${CMAKE_CURRENT_LIST_DIR}/GaugeModule.cmake)
set(GAUGE_PANELHOST ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run ${GAUGE_KIT_DIR}/bin/panelhost.exe)
set(GaugeFrame_FOUND TRUE)
