# Every dependency is a Debian package (scripts/deps.sh installs them); nothing is fetched here.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
# Reminders reach the desktop's notification service over the D-Bus session bus.
pkg_check_modules(DBUS REQUIRED IMPORTED_TARGET dbus-1)
if(TORVAN_TESTS)
  find_package(GTest REQUIRED)
endif()
if(TORVAN_BENCH)
  find_package(benchmark REQUIRED)
endif()
# The windowed build (library torvan_window): SDL2 window and events, OpenGL through libepoxy,
# Dear ImGui for the UI and stb_image_write for screenshots. Headless code never links these.
find_package(SDL2 CONFIG REQUIRED)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
# imgui.pc names only /usr/include/imgui; its backends sit one folder down.
pkg_get_variable(IMGUI_INCLUDEDIR imgui includedir)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
