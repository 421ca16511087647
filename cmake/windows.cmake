# The Windows build: the zvp DLL, the firmware files, the engine and
# tessaran-cli, with their tests run under wine. Qt for Windows is not
# available here, so app/ui, app/serial (udev) and the Linux-only tools are
# left out. Included from the top-level CMakeLists.txt.

# Programs that run on a bare Windows (or wine) without the compiler's DLLs.
add_link_options(-static-libgcc -static-libstdc++ -Wl,-Bstatic,--whole-archive -lwinpthread
                 -Wl,--no-whole-archive,-Bdynamic)
# -O2 as on Linux: g++ 12 at -O3 warns falsely about the inlined copies of
# std::string and std::vector (-Wrestrict, -Warray-bounds).
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")
# Programs and DLLs side by side, as Windows finds a program's DLLs in its
# own folder.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
# Windows 7 API level and no min/max macros from <windows.h>.
add_compile_definitions(_WIN32_WINNT=0x0601 WIN32_LEAN_AND_MEAN NOMINMAX)

# The header-only libraries Debian ships for Linux serve the Windows build as
# they are. Only their own folders are put on the include path: /usr/include
# itself would hide the Windows C library's headers.
set(TESSARAN_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
foreach(folder CLI nlohmann)
  if(NOT EXISTS /usr/include/${folder})
    message(FATAL_ERROR "/usr/include/${folder} is missing: install libcli11-dev and nlohmann-json3-dev")
  endif()
  file(MAKE_DIRECTORY ${TESSARAN_HOST_HEADERS})
  file(CREATE_LINK /usr/include/${folder} ${TESSARAN_HOST_HEADERS}/${folder} SYMBOLIC)
endforeach()
add_library(CLI11::CLI11 INTERFACE IMPORTED)
set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${TESSARAN_HOST_HEADERS})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${TESSARAN_HOST_HEADERS})

add_subdirectory(zvp)
add_subdirectory(app/firmware)
add_subdirectory(app/account)
add_subdirectory(app/engine)
add_subdirectory(app/serial)
add_subdirectory(app/ui/profile)
add_subdirectory(tools/common)
add_subdirectory(tools/release-gen)
add_subdirectory(tools/tessaran-cli)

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

# The zip of the Windows programs (cpack in the build folder): tessaran-cli.exe
# and zvp.dll in bin\, the import library and zvp.h for programs built on the
# library. The compiler's runtime is linked in (above), so no other DLL goes
# with them.
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME tessaran)
set(CPACK_PACKAGE_FILE_NAME tessaran-${PROJECT_VERSION}-windows-x86_64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)
