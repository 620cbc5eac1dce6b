include(GoogleTest)

# zelmar_add_tests(<name> DIRS <dir>... LIBS <lib>... [EXCLUDE <dir>...] [PREFIX <prefix>] [TIMEOUT <s>] [COST <n>])
# One GoogleTest executable per library; every *_test.cpp in or below the given folders joins it
# (except under the excluded ones), so a new test file needs no build edit. Test names get the
# prefix so `ctest -R <prefix>` selects one area.
# TIMEOUT replaces the test preset's limit for each of its tests (for executables whose tests run
# real processes for minutes on a loaded machine).
# COST makes CTest start its tests first even on a fresh tree, which has no timings of earlier runs:
# a test of minutes started last would hold up the whole run.
function(zelmar_add_tests name)
    cmake_parse_arguments(ARG "" "PREFIX;TIMEOUT;COST" "DIRS;LIBS;EXCLUDE" ${ARGN})
    set(sources)
    foreach(dir IN LISTS ARG_DIRS)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*_test.cpp)
        list(APPEND sources ${found})
    endforeach()
    foreach(dir IN LISTS ARG_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${dir}/")
    endforeach()
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE zelmar_options zelmar_test_support ${ARG_LIBS} GTest::gtest GTest::gmock)
    if(NOT ARG_PREFIX)
        set(ARG_PREFIX "${name}.")
    endif()
    # The test environment goes in through `env`: gtest_discover_tests splits a multi-variable
    # ENVIRONMENT property at its semicolons and keeps only the first variable.
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
        "env;QT_QPA_PLATFORM=offscreen;XCTestConfigurationFilePath=ctest;ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/support/lsan.supp;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
    set(properties)
    if(ARG_TIMEOUT)
        list(APPEND properties TIMEOUT ${ARG_TIMEOUT})
    endif()
    if(ARG_COST)
        list(APPEND properties COST ${ARG_COST})
    endif()
    if(properties)
        list(PREPEND properties PROPERTIES)
    endif()
    gtest_discover_tests(${name}
        TEST_PREFIX "${ARG_PREFIX}"
        ${properties}
        # Listing the tests of a sanitizer build can take seconds on a busy machine.
        DISCOVERY_TIMEOUT 120
        DISCOVERY_MODE PRE_TEST)
endfunction()
