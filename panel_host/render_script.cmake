# panel_render_script: the script commands that draw the gauge (png,
# frame, strip, report, plot) and the model engine (engine), which
# panelhost links when the target exists.  Included from
# panel_host/CMakeLists.txt after the renderer.
add_library(panel_render_script STATIC
  ${CMAKE_CURRENT_LIST_DIR}/engine_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render_script.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render_script_files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render_script_plot.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render_script_report.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render_script_run.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render_script_values.cpp)
target_link_libraries(panel_render_script PUBLIC panel_host panel_render)
target_compile_options(panel_render_script PRIVATE -Wall -Wextra -Werror)
# stb_image_write from Debian's libstb-dev, its own directory only.
target_include_directories(panel_render_script SYSTEM PRIVATE /usr/include/stb)
