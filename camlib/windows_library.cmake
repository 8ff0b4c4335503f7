# vandrelcam.dll: the whole core behind the Windows start-up, exporting what
# the module definition made from the export table names (no more: the core's
# other symbols stay inside). The mingw runtime is linked in statically (the
# toolchain), so the DLL needs nothing beside it but Windows itself.
add_library(vandrelcam SHARED ${VANDREL_WIN_DLL_SOURCES} ${VANDREL_EXPORTS_DEF})
target_link_libraries(vandrelcam PRIVATE $<LINK_LIBRARY:WHOLE_ARCHIVE,vandrelcam_core>)
set_target_properties(vandrelcam PROPERTIES PREFIX "" LINK_DEPENDS ${VANDREL_EXPORTS_DEF}
                                            VANDREL_EXPORTS_DEF ${VANDREL_EXPORTS_DEF})
target_include_directories(vandrelcam INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})

set(update_key ${CMAKE_CURRENT_SOURCE_DIR}/settings/firmware/vandrelcam-update.key)
add_custom_command(TARGET vandrelcam POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${update_key} $<TARGET_FILE_DIR:vandrelcam>/
    VERBATIM)
