# The library's test variant with simulated USB cameras (sim/win/usbcam):
# vandrelcam.dll as released, but with its device I/O and device inventory
# bound at link time to simulated cameras on the cameras' own driver, those
# the environment's VANDREL_USBSIM_CAMERAS lists. Never a release deliverable.
#
# The DLL holds the whole core, as vandrelcam.dll does (objects that only
# register themselves must not be left out), from a copy of the core's
# archive without the two system bodies the simulated ones replace.
set(sim_core ${CMAKE_CURRENT_BINARY_DIR}/libvandrelcam_core_simulated_devices.a)
add_custom_command(OUTPUT ${sim_core}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:vandrelcam_core> ${sim_core}
    COMMAND ${CMAKE_AR} d ${sim_core} win32_device_io.cpp.obj win32_device_inventory.cpp.obj
    DEPENDS vandrelcam_core VERBATIM)
add_custom_target(vandrelcam_sim_core_archive DEPENDS ${sim_core})
add_library(vandrelcam_sim SHARED ${PROJECT_SOURCE_DIR}/camlib/win/win32/dll_main.cpp
            $<TARGET_OBJECTS:vandrel_driver_camera_seams>
            $<TARGET_PROPERTY:vandrelcam,VANDREL_EXPORTS_DEF>)
add_dependencies(vandrelcam_sim vandrelcam_sim_core_archive)
target_include_directories(vandrelcam_sim PRIVATE
                           $<TARGET_PROPERTY:vandrelcam_core,INTERFACE_INCLUDE_DIRECTORIES>)
target_compile_definitions(vandrelcam_sim PRIVATE
                           $<TARGET_PROPERTY:vandrelcam_core,INTERFACE_COMPILE_DEFINITIONS>)
target_link_libraries(vandrelcam_sim PRIVATE -Wl,--whole-archive ${sim_core} -Wl,--no-whole-archive
                      vandrel_driver_cameras vandrel_usbsim_models
                      $<TARGET_PROPERTY:vandrelcam_core,INTERFACE_LINK_LIBRARIES>)
# Named as the deliverable (its module definition names vandrelcam.dll), in a
# folder of its own beside the one program that loads it.
set(sim_folder ${CMAKE_BINARY_DIR}/bin/simulated-usb)
set_target_properties(vandrelcam_sim PROPERTIES PREFIX "" OUTPUT_NAME vandrelcam
                                                RUNTIME_OUTPUT_DIRECTORY ${sim_folder})

# A host of the variant: it lists, opens and streams a simulated camera.
vandrel_add_wine_test(test_wine_usb_camera SOURCES usb_camera_test.cpp
                      LIBRARIES vandrelcam_sim vandrel_usbsim_models)
target_include_directories(test_wine_usb_camera PRIVATE ${PROJECT_SOURCE_DIR}/camlib)
set_target_properties(test_wine_usb_camera PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${sim_folder})

# The transport's open sequence, in a program that links the core with the
# same link-time binding and drives a device object itself.
vandrel_add_wine_test(test_wine_usb_open_sequence SOURCES usb_open_sequence_test.cpp
                                                  $<TARGET_OBJECTS:vandrel_driver_camera_seams>
                      LIBRARIES vandrel_driver_cameras vandrelcam_core)
