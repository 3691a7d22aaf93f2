# GaugeKitInstall.cmake: what make install PREFIX=DIR puts into DIR, the
# kit for gauge makers (component "kit"), in CMake's usual layout:
#
#   bin/panelhost.exe, bin/panelhost     the bench and its Linux launcher
#   include/gauge_frame/*.h              the frame's headers
#   share/GaugeFrame/src/                the frame's sources
#   share/GaugeFrame/cmake/              GaugeFrameConfig.cmake (find_package),
#                                        GaugeModule.cmake, the toolchain
#   share/GaugeFrame/scripts/            with-wine and wine-run, which the
#                                        toolchain and the launcher run
#   share/GaugeFrame/template/           what panelhost new writes
#   wineprefix/                          made at the first run, not installed
#
# Every destination is relative, so nothing lands outside DIR.
include(CMakePackageConfigHelpers)
set(kit_share share/GaugeFrame)

install(TARGETS panelhost RUNTIME DESTINATION bin COMPONENT kit)
install(PROGRAMS scripts/panelhost DESTINATION bin COMPONENT kit)
install(DIRECTORY gauge_frame/ DESTINATION include/gauge_frame COMPONENT kit FILES_MATCHING PATTERN "*.h")
install(FILES gauge_frame/gauge_frame.cpp gauge_frame/gauge_module.def DESTINATION ${kit_share}/src COMPONENT kit)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/GaugeFrameConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
install(FILES cmake/GaugeFrameConfig.cmake ${CMAKE_BINARY_DIR}/GaugeFrameConfigVersion.cmake
        cmake/GaugeModule.cmake cmake/gauge_version.rc.in cmake/i686-w64-mingw32.cmake
  DESTINATION ${kit_share}/cmake COMPONENT kit)
install(DIRECTORY template/ DESTINATION ${kit_share}/template COMPONENT kit)

# The Wine scripts as they are, but for their default prefix: the kit's
# own wineprefix/ (three folders up from share/GaugeFrame/scripts) in
# place of our tree's build/wineprefix.
foreach(script with-wine wine-run)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/scripts/${script})
  file(READ ${CMAKE_SOURCE_DIR}/scripts/${script} text)
  string(FIND "${text}" "$here/../build/wineprefix" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "scripts/${script} no longer names its default prefix as $here/../build/wineprefix: "
                        "cmake/GaugeKitInstall.cmake, which installs it into the kit, must learn its new form")
  endif()
  string(REPLACE "$here/../build/wineprefix" "$here/../../../wineprefix" text "${text}")
  file(WRITE ${CMAKE_BINARY_DIR}/kit/${script} "${text}")
  install(PROGRAMS ${CMAKE_BINARY_DIR}/kit/${script} DESTINATION ${kit_share}/scripts COMPONENT kit)
endforeach()
