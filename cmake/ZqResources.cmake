# zq_embed_resources(TARGET MODULE DIR)
#
# Compiles every file under DIR into TARGET as a table and registers the table
# with wcl when the module is loaded. The registration is the module's handle:
# resource strings, form layouts and named bitmaps are found through it.
# A module without a resources folder still registers (with an empty table),
# because the language module and the module's file name hang off the same
# registration.
set(ZQ_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/EmbedResources.cmake)

function(zq_embed_resources TARGET MODULE DIR)
  set(files)
  if(IS_DIRECTORY ${DIR})
    file(GLOB_RECURSE files CONFIGURE_DEPENDS LIST_DIRECTORIES false RELATIVE ${DIR} ${DIR}/*)
    list(SORT files)
  endif()
  set(abs)
  foreach(f IN LISTS files)
    list(APPEND abs ${DIR}/${f})
  endforeach()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${TARGET}_resources.cpp)
  string(REPLACE ";" "|" joined "${files}")
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DMODULE=${MODULE} -DDIR=${DIR} "-DFILES=${joined}" -DOUT=${out}
            -P ${ZQ_EMBED_SCRIPT}
    DEPENDS ${abs} ${ZQ_EMBED_SCRIPT}
    COMMENT "Embedding resources of ${MODULE}"
    VERBATIM)
  target_sources(${TARGET} PRIVATE ${out})
endfunction()
