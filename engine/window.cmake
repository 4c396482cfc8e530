# torvan_window: everything that needs a display and a GPU. The game binary links it; tests and
# tools that run headless link torvan_engine alone, so they build and run with no GPU.
file(GLOB_RECURSE WINDOW_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/render/gl/*.cpp
     ${CMAKE_CURRENT_SOURCE_DIR}/platform/sdl/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ui/imgui/*.cpp)
add_library(torvan_window STATIC ${WINDOW_SOURCES})
target_link_libraries(torvan_window PUBLIC torvan_engine SDL2::SDL2 PkgConfig::EPOXY PkgConfig::IMGUI PkgConfig::STB)
target_include_directories(torvan_window SYSTEM PUBLIC ${IMGUI_INCLUDEDIR}/backends)
torvan_warnings(torvan_window)
