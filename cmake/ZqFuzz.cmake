# zq_add_fuzz(NAME SOURCES ... [LIBS ...] CORPUS DIR)
#
# A libFuzzer target over a parser of outside input. SOURCES define
# LLVMFuzzerTestOneInput (and nothing with a main). Two programs come of them:
#   NAME         the fuzzer itself, in a ZQ_FUZZ build (clang, -fsanitize=fuzzer);
#   NAME_replay  in every build with tests: feeds each file of the seed corpus
#                DIR through the same entry function, so that an input that once
#                failed keeps being checked by the ordinary test run.
set(ZQ_FUZZ_REPLAY_MAIN ${CMAKE_CURRENT_LIST_DIR}/FuzzReplayMain.cpp)

function(zq_add_fuzz NAME)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  if(NOT F_CORPUS)
    message(FATAL_ERROR "zq_add_fuzz(${NAME}): CORPUS is required")
  endif()
  if(NOT IS_ABSOLUTE ${F_CORPUS})
    set(F_CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/${F_CORPUS})
  endif()
  if(ZQ_FUZZ)
    add_executable(${NAME} ${F_SOURCES})
    target_compile_options(${NAME} PRIVATE -fsanitize=fuzzer)
    target_link_options(${NAME} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${NAME} PRIVATE ${F_LIBS})
    set_property(GLOBAL APPEND PROPERTY ZQ_FUZZ_TARGETS ${NAME})
  endif()
  if(ZQ_BUILD_TESTS)
    add_executable(${NAME}_replay ${F_SOURCES} ${ZQ_FUZZ_REPLAY_MAIN})
    target_link_libraries(${NAME}_replay PRIVATE ${F_LIBS})
    add_test(NAME ${NAME}.replay COMMAND ${NAME}_replay ${F_CORPUS})
    set_tests_properties(${NAME}.replay PROPERTIES TIMEOUT ${ZQ_TEST_TIMEOUT})
  endif()
endfunction()
