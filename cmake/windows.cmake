# The Windows build: the zvp DLL, the firmware files, the engine and
# tessaran-cli, with their tests run under wine. Qt for Windows is not
# available here, so app/ui, app/serial (udev) and the Linux-only tools are
# left out. Included from the top-level CMakeLists.txt.

# Programs that run on a bare Windows (or wine) without the compiler's DLLs.
add_link_options(-static-libgcc -static-libstdc++ -Wl,-Bstatic,--whole-archive -lwinpthread
                 -Wl,--no-whole-archive,-Bdynamic)
# Windows 7 API level and no min/max macros from <windows.h>.
add_compile_definitions(_WIN32_WINNT=0x0601 WIN32_LEAN_AND_MEAN NOMINMAX)

add_subdirectory(zvp)
add_subdirectory(app/firmware)

if(TESSARAN_BUILD_TESTS)
  enable_testing()
  # GoogleTest built for Windows from the sources Debian ships.
  set(TESSARAN_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${TESSARAN_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  include(GoogleTest)
  add_subdirectory(tests/windows)
endif()
