include(GoogleTest)

# zelmar_add_tests(<name> DIRS <dir>... LIBS <lib>... [EXCLUDE <dir>...] [PREFIX <prefix>] [TIMEOUT <s>] [COST <n>])
# One GoogleTest executable per library; every *_test.cpp in or below the given folders joins it
# (except under the excluded ones), so a new test file needs no build edit. Test names get the
# prefix so `ctest -R <prefix>` selects one area.
# TIMEOUT replaces the test preset's limit for each of its tests (for executables whose tests run
# real processes for minutes on a loaded machine).
# COST makes CTest start its tests first even on a fresh tree, which has no timings of earlier runs:
# a test of minutes started last would hold up the whole run.
# Fixtures named *XvfbTest need an X server and are not listed from here: each is registered once
# with zelmar_add_xvfb_test.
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
    # The fixtures that need an X server run only in their own run under xvfb-run
    # (zelmar_add_xvfb_test); listed here too, they would only skip.
    gtest_discover_tests(${name}
        TEST_PREFIX "${ARG_PREFIX}"
        TEST_FILTER "-*XvfbTest.*"
        ${properties}
        # Listing the tests of a sanitizer build can take seconds on a busy machine.
        DISCOVERY_TIMEOUT 120
        DISCOVERY_MODE PRE_TEST)
endfunction()

find_program(ZELMAR_XVFB_RUN xvfb-run)

# zelmar_add_xvfb_test(NAME <ctest name> TARGET <test executable> FILTER <gtest filter>
#                      [SCREEN <width>x<height>] [SERVER_ARGS <argument>...] [NO_COMPOSITOR]
#                      [WINDOW_MANAGER] [COMPOSITED_WINDOW_MANAGER])
# One CTest test that runs the cases FILTER selects from TARGET on a virtual X server of their own
# (xvfb-run -a, one screen of SCREEN, 1440x900 unless given, 24 bits deep; SERVER_ARGS go to the
# server as well, e.g. "-extension MIT-SHM"), on Qt's xcb platform, beside a compositing manager
# (scripts/with-compositor) unless NO_COMPOSITOR, or under a window manager (openbox, through
# scripts/with-window-manager) with WINDOW_MANAGER, or under both with COMPOSITED_WINDOW_MANAGER, in
# the tests' build folder. The fixtures that need X carry the suffix XvfbTest, which keeps them out
# of zelmar_add_tests' listing, so FILTER names at least one of them. Registers nothing where xvfb-run is not installed.
function(zelmar_add_xvfb_test)
    cmake_parse_arguments(ARG "NO_COMPOSITOR;WINDOW_MANAGER;COMPOSITED_WINDOW_MANAGER" "NAME;TARGET;FILTER;SCREEN" "SERVER_ARGS" ${ARGN})
    if(NOT ARG_NAME OR NOT ARG_TARGET OR NOT ARG_FILTER)
        message(FATAL_ERROR "zelmar_add_xvfb_test needs NAME, TARGET and FILTER")
    endif()
    if(NOT ARG_FILTER MATCHES "XvfbTest\\.")
        message(FATAL_ERROR "${ARG_NAME}: FILTER ${ARG_FILTER} names no *XvfbTest fixture")
    endif()
    if(NOT ZELMAR_XVFB_RUN)
        return()
    endif()
    if(NOT ARG_SCREEN)
        set(ARG_SCREEN 1440x900)
    endif()
    list(JOIN ARG_SERVER_ARGS " " server_args)
    string(STRIP "-screen 0 ${ARG_SCREEN}x24 ${server_args}" server)
    set(compositor)
    if(ARG_COMPOSITED_WINDOW_MANAGER)
        set(compositor ${CMAKE_SOURCE_DIR}/scripts/with-window-manager ${CMAKE_SOURCE_DIR}/scripts/with-compositor)
    elseif(ARG_WINDOW_MANAGER)
        set(compositor ${CMAKE_SOURCE_DIR}/scripts/with-window-manager)
    elseif(NOT ARG_NO_COMPOSITOR)
        set(compositor ${CMAKE_SOURCE_DIR}/scripts/with-compositor)
    endif()
    add_test(NAME ${ARG_NAME}
        COMMAND ${ZELMAR_XVFB_RUN} -a -s "${server}" ${compositor}
                env QT_QPA_PLATFORM=xcb LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/support/lsan.supp
                $<TARGET_FILE:${ARG_TARGET}> --gtest_filter=${ARG_FILTER}
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()
