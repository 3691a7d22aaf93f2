# add_gauge_module(NAME [NO_FRAME] SOURCES ... RESOURCES file.rc IMPORTS lib ...
#                  [DESCRIPTION text])
#
# Builds NAME.gau: a 32-bit DLL with the frame of gauge_frame/, exporting
# only Linkage and ImportTable (gauge_module.def), with relocations, an
# entry point that returns 1, no C or C++ runtime and x87 code for a
# Pentium II.  IMPORTS names the import libraries it may use.  The calling
# directory must clear CMAKE_CXX_STANDARD_LIBRARIES, which CMake otherwise
# fills with every Windows library.  With DESCRIPTION the module gets a
# version resource (cmake/gauge_version.rc.in) with the project's version.
# NO_FRAME leaves out the frame: the sources then define Linkage,
# ImportTable and the entry point themselves (the checker's fixture
# modules, whose records are wrong on purpose).

# Flags for all code that goes into a gauge module, also when unit tests
# compile the same sources.
set(GAUGE_CODE_FLAGS
  -O2 -march=pentium2 -mtune=pentium2 -mno-sse -mfpmath=387 -ffloat-store
  -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables -fno-unwind-tables
  -fno-builtin -fno-stack-protector -fno-threadsafe-statics
  -Wall -Wextra -Werror -Wconversion -Wno-missing-field-initializers)

set(GAUGE_FRAME_DIR ${CMAKE_CURRENT_LIST_DIR}/../gauge_frame)
set(GAUGE_VERSION_RC_IN ${CMAKE_CURRENT_LIST_DIR}/gauge_version.rc.in)
set(GAUGE_PRODUCT_NAME "Panel gauges for Flight Simulator 98 and 2000")

function(add_gauge_module name)
  cmake_parse_arguments(G "NO_FRAME" "DESCRIPTION" "SOURCES;RESOURCES;IMPORTS" ${ARGN})
  set(frame ${GAUGE_FRAME_DIR}/gauge_frame.cpp)
  if(G_NO_FRAME)
    set(frame "")
  endif()
  set(version_rc "")
  if(G_DESCRIPTION)
    set(GAUGE_NAME ${name})
    set(GAUGE_FILE ${name}.gau)
    set(GAUGE_DESCRIPTION ${G_DESCRIPTION})
    set(GAUGE_PRODUCT "${GAUGE_PRODUCT_NAME}")
    set(version_rc ${CMAKE_CURRENT_BINARY_DIR}/${name}_version.rc)
    configure_file(${GAUGE_VERSION_RC_IN} ${version_rc} @ONLY)
  endif()
  add_library(${name} SHARED ${frame} ${G_SOURCES} ${G_RESOURCES} ${version_rc})
  target_include_directories(${name} PRIVATE ${GAUGE_FRAME_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${GAUGE_CODE_FLAGS}>)
  set_target_properties(${name} PROPERTIES
    PREFIX "" SUFFIX ".gau"
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  target_link_options(${name} PRIVATE
    -nostdlib -nostartfiles
    -Wl,--entry,_gauge_dll_entry@12
    -Wl,--enable-reloc-section
    -Wl,--major-os-version,4 -Wl,--minor-os-version,0
    -Wl,--major-subsystem-version,4 -Wl,--minor-subsystem-version,0
    -Wl,--no-insert-timestamp
    -Wl,--disable-auto-import -Wl,--no-undefined
    ${GAUGE_FRAME_DIR}/gauge_module.def)
  target_link_libraries(${name} PRIVATE ${G_IMPORTS})
  # The resource script names its bitmaps; rebuild it when one is redrawn.
  file(GLOB bitmaps ${CMAKE_CURRENT_SOURCE_DIR}/bitmaps/*.bmp)
  set_source_files_properties(${G_RESOURCES} PROPERTIES OBJECT_DEPENDS "${bitmaps}")
endfunction()
