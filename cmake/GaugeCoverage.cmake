# GaugeCoverage.cmake: turns a build directory into the coverage build of
# the gauge code.  Never part of the normal build: scripts/coverage.sh
# configures its own directory with
#
#   -DCMAKE_PROJECT_panel_gauges_INCLUDE=<repo>/cmake/GaugeCoverage.cmake
#
# which CMake reads right after the top-level project() call.  Once every
# directory has been read, each target built from gauge_frame/gauge_frame.cpp
# and a gauge's own sources (the modules and the unit tests' gauge code
# libraries) is compiled with --coverage at -O0, so that lines and
# branches are the source's.
#
# An instrumented module needs libgcov and with it the C runtime: its
# counters are registered by static constructors and written out by the
# runtime when the module is unloaded.  So here, and only here, a module
# links the runtime's DLL start-up, whose DllMain (coverage_dll_main.cpp)
# hands on to the module's own entry.  The counts land in .gcda files next
# to the objects; under Wine the absolute Unix paths that libgcov opens
# resolve through drive Z:.
set(GAUGE_COVERAGE ON)

function(gauge_coverage_targets out dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    gauge_coverage_targets(sub_targets ${sub})
    list(APPEND targets ${sub_targets})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(gauge_coverage_instrument)
  gauge_coverage_targets(targets ${CMAKE_SOURCE_DIR})
  set(instrumented "")
  # Gauge code: built from the frame and from a gauge's own directory (the
  # panel host's fixture modules share only the frame and stay as built).
  foreach(t ${targets})
    get_target_property(sources ${t} SOURCES)
    get_target_property(source_dir ${t} SOURCE_DIR)
    set(has_frame FALSE)
    set(has_gauge FALSE)
    foreach(s ${sources})
      get_filename_component(s ${s} ABSOLUTE BASE_DIR ${source_dir})
      if(s MATCHES "/gauge_frame/gauge_frame\\.cpp$")
        set(has_frame TRUE)
      elseif(s MATCHES "^${CMAKE_SOURCE_DIR}/(torque_hold|hsi)/")
        set(has_gauge TRUE)
      endif()
    endforeach()
    if(has_frame AND has_gauge)
      set(gauge_code_target_${t} TRUE)
    endif()
  endforeach()
  foreach(t ${targets})
    if(NOT gauge_code_target_${t})
      continue()
    endif()
    get_target_property(type ${t} TYPE)
    set_property(TARGET ${t} APPEND PROPERTY COMPILE_OPTIONS --coverage -O0)
    if(type STREQUAL "STATIC_LIBRARY")
      set_property(TARGET ${t} APPEND PROPERTY INTERFACE_LINK_OPTIONS --coverage)
    elseif(type STREQUAL "SHARED_LIBRARY")
      get_target_property(options ${t} LINK_OPTIONS)
      list(FILTER options EXCLUDE REGEX "^(-nostdlib|-nostartfiles|-Wl,--entry,.*)$")
      list(APPEND options --coverage -static-libgcc -static)
      set_property(TARGET ${t} PROPERTY LINK_OPTIONS ${options})
      target_sources(${t} PRIVATE ${CMAKE_SOURCE_DIR}/tests/coverage/coverage_dll_main.cpp)
    endif()
    list(APPEND instrumented ${t})
  endforeach()
  message(STATUS "Coverage instrumentation: ${instrumented}")
endfunction()

cmake_language(DEFER CALL gauge_coverage_instrument)
