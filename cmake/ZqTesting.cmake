# zq_add_test(NAME SOURCES ... [LIBS ...])
#
# A GoogleTest program whose tests are listed to CTest one by one. The tests
# know where the build put zqhost and the plug-ins, and the fixtures folder of
# the module they belong to.
include(GoogleTest)

# How long a test waits for a program it started (zqhost, freshwell, a reader)
# before it takes it as hung. Every such wait in the tests reads this one
# figure (ZQ_TEST_HANG_GUARD_S), and CTest's own limit for a test is a few of
# them. It is generous on purpose: on a machine busy with other work a run
# may take many times as long as on a quiet one, and that is no failure,
# while a program that hangs still fails its test.
set(ZQ_TEST_HANG_GUARD 300 CACHE STRING "Seconds a test waits for a program before taking it as hung")
math(EXPR ZQ_TEST_TIMEOUT "${ZQ_TEST_HANG_GUARD} * 3")

# Chromium and LibreOffice each take a large share of the machine while they
# start; two at once on a busy machine made the conversions crawl. Tests that
# start one carry the program's name in their own name, and CTest runs them
# one at a time under the lock "readers" (host/testing/Readers.h checks the
# names, so no such test escapes the lock).
set(ZQ_READER_TESTS "*Chromium*:*LibreOffice*")

function(zq_add_test NAME)
  if(NOT ZQ_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${NAME} ${T_SOURCES})
  target_link_libraries(${NAME} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main Threads::Threads)
  target_compile_definitions(${NAME} PRIVATE
    ZQ_PLUGIN_DIR="${ZQ_PLUGIN_DIR}"
    ZQ_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
    ZQ_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    ZQ_FIXTURES_DIR="${CMAKE_CURRENT_SOURCE_DIR}/fixtures"
    ZQ_TEST_HANG_GUARD_S=${ZQ_TEST_HANG_GUARD})
  gtest_discover_tests(${NAME} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT ${ZQ_TEST_HANG_GUARD}
    TEST_FILTER "-${ZQ_READER_TESTS}"
    PROPERTIES TIMEOUT ${ZQ_TEST_TIMEOUT})
  gtest_discover_tests(${NAME} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT ${ZQ_TEST_HANG_GUARD}
    TEST_FILTER "${ZQ_READER_TESTS}"
    PROPERTIES TIMEOUT ${ZQ_TEST_TIMEOUT} RESOURCE_LOCK readers)
endfunction()
