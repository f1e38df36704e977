# zq_add_test(NAME SOURCES ... [LIBS ...])
#
# A GoogleTest program whose tests are listed to CTest one by one. The tests
# know where the build put zqhost and the plug-ins, and the fixtures folder of
# the module they belong to.
include(GoogleTest)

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
    ZQ_FIXTURES_DIR="${CMAKE_CURRENT_SOURCE_DIR}/fixtures")
  gtest_discover_tests(${NAME} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300)
endfunction()
