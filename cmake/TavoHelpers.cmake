# Helpers shared by the folder build files.

set(TAVO_WARNINGS -Wall -Wextra -Wpedantic -Wno-unused-parameter)

# tavo_core_library(NAME [DEPENDS targets...])
# A static library of every .cpp file in the calling folder. Core libraries link no Qt Widgets.
function(tavo_core_library name)
    cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
    file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    add_library(${name} STATIC ${_src})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_compile_options(${name} PRIVATE ${TAVO_WARNINGS})
    if(ARG_DEPENDS)
        target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
    endif()
endfunction()

# tavo_gtest(NAME [LIBS targets...] [ENV vars...] [COST n])
# One test executable of every *_test.cpp (and helper .cpp) in the calling folder, registered with ctest.
# COST: ctest starts tests of a higher cost first; given to the executables whose tests run for
# minutes, so that a parallel run does not end waiting on one of them started last.
function(tavo_gtest name)
    cmake_parse_arguments(ARG "" "COST" "LIBS;ENV" ${ARGN})
    if(NOT ARG_COST)
        set(ARG_COST 0)
    endif()
    file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    add_executable(${name} ${_src})
    target_compile_options(${name} PRIVATE ${TAVO_WARNINGS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
    target_compile_definitions(${name} PRIVATE
        TAVO_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures"
        TAVO_BINARY_DIR="${CMAKE_BINARY_DIR}")
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
    include(GoogleTest)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${ARG_ENV}" COST ${ARG_COST})
    # The long tests' own costs, set once the folder's tests are discovered.
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES
        ${PROJECT_SOURCE_DIR}/tests/test_costs.cmake)
endfunction()
