# Third-party libraries, all from Debian packages. Every consumer links the tesvane::*
# targets below, so the native and the cross build differ only here.
#
# Native: the packages' own CMake configurations.
# Windows (MinGW-w64): fmt, spdlog, nlohmann-json and CLI11 are used header-only through
# an include folder that exposes just those libraries, never the host's /usr/include;
# GoogleTest is compiled from Debian's /usr/src/googletest with the cross compiler.

if(NOT CMAKE_CROSSCOMPILING)
    find_package(fmt REQUIRED)
    find_package(spdlog REQUIRED)
    find_package(nlohmann_json REQUIRED)
    find_package(CLI11 REQUIRED)

    add_library(tesvane_spdlog INTERFACE)
    target_link_libraries(tesvane_spdlog INTERFACE spdlog::spdlog fmt::fmt)
    add_library(tesvane_json INTERFACE)
    target_link_libraries(tesvane_json INTERFACE nlohmann_json::nlohmann_json)
    add_library(tesvane_cli11 INTERFACE)
    target_link_libraries(tesvane_cli11 INTERFACE CLI11::CLI11)

    if(TESVANE_BUILD_TESTS)
        find_package(GTest REQUIRED)
        add_library(tesvane_gtest INTERFACE)
        target_link_libraries(tesvane_gtest INTERFACE GTest::gtest GTest::gmock)
    endif()
else()
    set(HOST_INCLUDE_DIR /usr/include)
    set(CROSS_HEADER_DIR ${CMAKE_BINARY_DIR}/host-headers)
    file(MAKE_DIRECTORY ${CROSS_HEADER_DIR})
    foreach(library_dir fmt spdlog nlohmann CLI)
        if(NOT EXISTS ${HOST_INCLUDE_DIR}/${library_dir})
            message(FATAL_ERROR "${HOST_INCLUDE_DIR}/${library_dir} is missing: run ./scripts/test "
                                "or install the packages listed in scripts/dependencies")
        endif()
        file(CREATE_LINK ${HOST_INCLUDE_DIR}/${library_dir} ${CROSS_HEADER_DIR}/${library_dir}
             SYMBOLIC)
    endforeach()

    add_library(tesvane_spdlog INTERFACE)
    target_include_directories(tesvane_spdlog SYSTEM INTERFACE ${CROSS_HEADER_DIR})
    target_compile_definitions(tesvane_spdlog INTERFACE FMT_HEADER_ONLY SPDLOG_HEADER_ONLY
                                                        SPDLOG_FMT_EXTERNAL)
    add_library(tesvane_json INTERFACE)
    target_include_directories(tesvane_json SYSTEM INTERFACE ${CROSS_HEADER_DIR})
    add_library(tesvane_cli11 INTERFACE)
    target_include_directories(tesvane_cli11 SYSTEM INTERFACE ${CROSS_HEADER_DIR})

    if(TESVANE_BUILD_TESTS)
        set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
        add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
        add_library(tesvane_gtest INTERFACE)
        target_link_libraries(tesvane_gtest INTERFACE gtest gmock)
    endif()
endif()
