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

# The core as the plug-ins carry it (vandrelcam_plugin_core): the same
# objects without their export marks. The core's objects mark the library's
# C exports __declspec(dllexport) for vandrelcam.dll, in their .drectve
# sections (which hold nothing else); a plug-in that links them as they are
# would export those names beside its own entry points.
set(plugin_core ${CMAKE_CURRENT_BINARY_DIR}/libvandrelcam_plugin_core.a)
add_custom_command(OUTPUT ${plugin_core}
    COMMAND ${CMAKE_OBJCOPY} --remove-section=.drectve $<TARGET_FILE:vandrelcam_core> ${plugin_core}
    DEPENDS vandrelcam_core VERBATIM)
add_custom_target(vandrelcam_plugin_core_archive DEPENDS ${plugin_core})
add_library(vandrelcam_plugin_core INTERFACE)
add_dependencies(vandrelcam_plugin_core vandrelcam_plugin_core_archive)
target_link_libraries(vandrelcam_plugin_core INTERFACE ${plugin_core}
                      $<TARGET_PROPERTY:vandrelcam_core,INTERFACE_LINK_LIBRARIES>)
target_include_directories(vandrelcam_plugin_core INTERFACE
                           $<TARGET_PROPERTY:vandrelcam_core,INTERFACE_INCLUDE_DIRECTORIES>)
target_compile_definitions(vandrelcam_plugin_core INTERFACE
                           $<TARGET_PROPERTY:vandrelcam_core,INTERFACE_COMPILE_DEFINITIONS>)
