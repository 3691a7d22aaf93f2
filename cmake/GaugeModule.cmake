# GaugeModule.cmake: building gauge modules (.gau) with the frame of
# gauge_frame/.  Our own tree includes it directly; a project outside it
# gets it through find_package(GaugeFrame) (GaugeFrameConfig.cmake).
#
# add_gauge_module(NAME SOURCES ... RESOURCES FILE.rc [BITMAPS ...]
#                  [IMPORTS lib ...] [DESCRIPTION text] [PRODUCT text]
#                  [VERSION X.Y.Z] [OUTPUT_DIR dir] [NO_FRAME])
#
# Builds NAME.gau: a 32-bit DLL with the frame, exporting only Linkage and
# ImportTable (gauge_module.def), with relocations, an entry point that
# returns 1, no C or C++ runtime and x87 code for a Pentium II, compiled as
# C++20.  Everything it needs is set on the target; the caller sets nothing.
#   BITMAPS      the files the resource script names: the module is
#                rebuilt when one changes, and their folders are searched
#                for them (so a script may name generated bitmaps)
#   IMPORTS      the import libraries the code may use (user32 for
#                wsprintfA, msvcrt for sprintf); nothing else is linked, so
#                a call to anything else fails at link time.  For that the
#                calling directory's CMAKE_<LANG>_STANDARD_LIBRARIES are
#                cleared: other programs of that directory name the Windows
#                libraries they use beyond the compiler's own defaults.
#   DESCRIPTION  gives the module a version resource (gauge_version.rc.in)
#                with this description, PRODUCT as its product name
#                (default: the project's name) and VERSION (default: the
#                project's version)
#   OUTPUT_DIR   where NAME.gau is written; default GAUGE_MODULE_OUTPUT_DIR
#                when the project sets it, else the current binary folder
#   NO_FRAME     leaves out the frame: the sources then define Linkage,
#                ImportTable and the entry point themselves (the checker's
#                fixture modules, whose records are wrong on purpose)
#
# add_gauge_code_library(NAME SOURCES... [NO_FRAME]) compiles gauge sources
# (with the frame) exactly as in a module, into a static library that unit
# tests link; its users get the frame's include folder.
#
# GAUGE_CODE_FLAGS holds the compile flags of all code that goes into a
# gauge module, for a target built some other way.  Each function starts
# on a cache line of its own, so that a change to one function does not
# move the others' code across line and fetch boundaries (their speed then
# stays what it was; a module's code grows by some padding).

set(GAUGE_CODE_FLAGS
  -O2 -march=pentium2 -mtune=pentium2 -mno-sse -mfpmath=387 -ffloat-store -falign-functions=64
  -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables -fno-unwind-tables
  -fno-builtin -fno-stack-protector -fno-threadsafe-statics
  -Wall -Wextra -Werror -Wconversion -Wno-missing-field-initializers)

# The frame's headers and sources: one folder in our tree; the installed
# kit's GaugeFrameConfig.cmake sets both before including this file.
if(NOT DEFINED GAUGE_FRAME_INCLUDE_DIR)
  set(GAUGE_FRAME_INCLUDE_DIR ${CMAKE_CURRENT_LIST_DIR}/../gauge_frame)
endif()
if(NOT DEFINED GAUGE_FRAME_SOURCE_DIR)
  set(GAUGE_FRAME_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/../gauge_frame)
endif()
set(GAUGE_FRAME_DIR ${GAUGE_FRAME_INCLUDE_DIR})
set(GAUGE_VERSION_RC_IN ${CMAKE_CURRENT_LIST_DIR}/gauge_version.rc.in)

function(add_gauge_module name)
  cmake_parse_arguments(G "NO_FRAME" "DESCRIPTION;PRODUCT;VERSION;OUTPUT_DIR" "SOURCES;RESOURCES;BITMAPS;IMPORTS"
                        ${ARGN})
  if(G_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "add_gauge_module(${name}): unknown arguments ${G_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT G_SOURCES)
    message(FATAL_ERROR "add_gauge_module(${name}): no SOURCES")
  endif()
  set(frame ${GAUGE_FRAME_SOURCE_DIR}/gauge_frame.cpp)
  if(G_NO_FRAME)
    set(frame "")
  endif()
  set(version_rc "")
  if(G_DESCRIPTION)
    set(GAUGE_NAME ${name})
    set(GAUGE_FILE ${name}.gau)
    set(GAUGE_DESCRIPTION ${G_DESCRIPTION})
    set(GAUGE_PRODUCT "${G_PRODUCT}")
    if(NOT G_PRODUCT)
      set(GAUGE_PRODUCT "${PROJECT_NAME}")
    endif()
    set(GAUGE_VERSION "${G_VERSION}")
    if(NOT G_VERSION)
      set(GAUGE_VERSION "${PROJECT_VERSION}")
    endif()
    if(NOT GAUGE_VERSION MATCHES "^([0-9]+)\\.([0-9]+)(\\.([0-9]+))?")
      message(FATAL_ERROR "add_gauge_module(${name}): VERSION (or project(VERSION)) X.Y.Z is needed for the "
                          "version resource, not '${GAUGE_VERSION}'")
    endif()
    set(GAUGE_VERSION_MAJOR ${CMAKE_MATCH_1})
    set(GAUGE_VERSION_MINOR ${CMAKE_MATCH_2})
    set(GAUGE_VERSION_PATCH 0)
    if(CMAKE_MATCH_4)
      set(GAUGE_VERSION_PATCH ${CMAKE_MATCH_4})
    endif()
    set(version_rc ${CMAKE_CURRENT_BINARY_DIR}/${name}_version.rc)
    configure_file(${GAUGE_VERSION_RC_IN} ${version_rc} @ONLY)
  endif()
  set(output_dir ${G_OUTPUT_DIR})
  if(NOT output_dir AND GAUGE_MODULE_OUTPUT_DIR)
    set(output_dir ${GAUGE_MODULE_OUTPUT_DIR})
  elseif(NOT output_dir)
    set(output_dir ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  add_library(${name} SHARED ${frame} ${G_SOURCES} ${G_RESOURCES} ${version_rc})
  target_compile_features(${name} PRIVATE cxx_std_20)
  set(bitmap_dirs "")
  # Relative bitmap names are the calling folder's, as sources are; as
  # dependencies CMake would look for them in the build folder.
  set(bitmap_files "")
  foreach(bitmap ${G_BITMAPS})
    get_filename_component(bitmap "${bitmap}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND bitmap_files ${bitmap})
    get_filename_component(bitmap_dir ${bitmap} DIRECTORY)
    list(APPEND bitmap_dirs ${bitmap_dir})
  endforeach()
  target_include_directories(${name} PRIVATE ${GAUGE_FRAME_INCLUDE_DIR} ${CMAKE_CURRENT_SOURCE_DIR} ${bitmap_dirs})
  target_compile_options(${name} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${GAUGE_CODE_FLAGS}>)
  set_target_properties(${name} PROPERTIES
    PREFIX "" SUFFIX ".gau" CXX_EXTENSIONS OFF
    RUNTIME_OUTPUT_DIRECTORY ${output_dir}
    LIBRARY_OUTPUT_DIRECTORY ${output_dir})
  target_link_options(${name} PRIVATE
    -nostdlib -nostartfiles
    -Wl,--entry,_gauge_dll_entry@12
    -Wl,--enable-reloc-section
    -Wl,--major-os-version,4 -Wl,--minor-os-version,0
    -Wl,--major-subsystem-version,4 -Wl,--minor-subsystem-version,0
    -Wl,--no-insert-timestamp
    -Wl,--disable-auto-import -Wl,--no-undefined
    ${GAUGE_FRAME_SOURCE_DIR}/gauge_module.def)
  target_link_libraries(${name} PRIVATE ${G_IMPORTS})
  # CMake links every Windows library into a directory's programs unless
  # these are empty; a gauge links only its IMPORTS.
  set(CMAKE_CXX_STANDARD_LIBRARIES "" PARENT_SCOPE)
  set(CMAKE_C_STANDARD_LIBRARIES "" PARENT_SCOPE)
  if(G_BITMAPS)
    set_source_files_properties(${G_RESOURCES} PROPERTIES OBJECT_DEPENDS "${bitmap_files}")
  endif()
endfunction()

function(add_gauge_code_library name)
  cmake_parse_arguments(L "NO_FRAME" "" "SOURCES" ${ARGN})
  set(frame ${GAUGE_FRAME_SOURCE_DIR}/gauge_frame.cpp)
  if(L_NO_FRAME)
    set(frame "")
  endif()
  # Today's form, add_gauge_code_library(NAME file.cpp ...), goes on working.
  add_library(${name} STATIC ${frame} ${L_SOURCES} ${L_UNPARSED_ARGUMENTS})
  target_compile_features(${name} PUBLIC cxx_std_20)
  set_target_properties(${name} PROPERTIES CXX_EXTENSIONS OFF)
  target_include_directories(${name} PUBLIC ${GAUGE_FRAME_INCLUDE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${GAUGE_CODE_FLAGS})
endfunction()
