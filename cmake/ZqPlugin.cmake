# zq_add_plugin(NAME EXT .zqp|.zqs SOURCES ... [LIBS ...] [EXPORTS ...] [OUTPUT_DIR DIR])
#
# A plug-in is a shared library named exactly NAME + EXT, loaded by the host
# with RTLD_LOCAL. Every symbol is hidden but the plug-in exports, and the
# library binds its own symbols to itself (-Bsymbolic) so that a host or a
# test program defining a symbol of the same name cannot interpose on it.
set(ZQ_PLUGIN_EXPORTS init done version info event conf loadcfg savecfg script)

function(zq_add_plugin NAME)
  cmake_parse_arguments(P "" "EXT;OUTPUT_DIR" "SOURCES;LIBS;EXPORTS" ${ARGN})
  if(NOT P_OUTPUT_DIR)
    set(P_OUTPUT_DIR ${ZQ_PLUGIN_DIR})
  endif()
  if(NOT P_EXT MATCHES "^\\.(zqp|zqs)$")
    message(FATAL_ERROR "zq_add_plugin(${NAME}): EXT must be .zqp or .zqs")
  endif()
  add_library(${NAME} SHARED ${P_SOURCES})
  set_target_properties(${NAME} PROPERTIES
    PREFIX "" SUFFIX "${P_EXT}" OUTPUT_NAME ${NAME}
    LIBRARY_OUTPUT_DIRECTORY ${P_OUTPUT_DIR}
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${NAME} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,hostapi>" ${P_LIBS})

  set(exports ${ZQ_PLUGIN_EXPORTS} ${P_EXPORTS})
  list(JOIN exports "; " joined)
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${NAME}.exports)
  file(WRITE ${script} "{\n  global: ${joined};\n  local: *;\n};\n")
  target_link_options(${NAME} PRIVATE -Wl,-Bsymbolic -Wl,--version-script=${script})
  # clang leaves its sanitizer runtimes out of shared libraries: they come with
  # the fuzzer program that loads them.
  if(NOT ZQ_FUZZ)
    target_link_options(${NAME} PRIVATE -Wl,--no-undefined)
  endif()
  set_property(TARGET ${NAME} APPEND PROPERTY LINK_DEPENDS ${script})

  zq_embed_resources(${NAME} ${NAME} ${CMAKE_CURRENT_SOURCE_DIR}/resources)
  if(P_OUTPUT_DIR STREQUAL ZQ_PLUGIN_DIR)
    set_property(GLOBAL APPEND PROPERTY ZQ_PLUGINS ${NAME})
  endif()
endfunction()
