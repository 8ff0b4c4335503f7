# The filter server's test variant on simulated USB cameras: vandrelfilter.dll
# as released (the server's whole Win32 glue with the library's camera source
# and opener), its camera library core bound at link time to the simulated
# cameras on the cameras' own driver (sim/win/usbcam) that the process's
# VANDREL_USBSIM_CAMERAS lists. Never a release deliverable.
# Use: add_dependencies(<test> vandrelfilter_usbsim); the test sets VANDREL_USBSIM_CAMERAS, loads the DLL.
set(filter_usbsim_def ${CMAKE_CURRENT_BINARY_DIR}/vandrelfilter_usbsim.def)
file(READ ${PROJECT_SOURCE_DIR}/dshow/server/win32/vandrelfilter.def release_def)
string(REGEX REPLACE "LIBRARY [^\n]*" "LIBRARY vandrelfilter_usbsim.dll" usbsim_def "${release_def}")
file(CONFIGURE OUTPUT ${filter_usbsim_def} CONTENT "${usbsim_def}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/dshow/server/win32/vandrelfilter.def)

# The release filter's own sources and links (its module definition aside),
# so that what joins the release joins the variant.
get_target_property(release_sources vandrelfilter SOURCES)
get_target_property(release_dir vandrelfilter SOURCE_DIR)
list(FILTER release_sources EXCLUDE REGEX "\\.def$")
list(TRANSFORM release_sources PREPEND ${release_dir}/ REGEX "^[^/$]")
# The bus is compiled in rather than linked as vandrel_driver_cameras, which
# brings the core with its export marks; the variant carries the plug-ins'
# core, as the release filter does.
add_library(vandrelfilter_usbsim SHARED ${release_sources}
            ${PROJECT_SOURCE_DIR}/sim/win/usbcam/driver_camera_bus.cpp
            $<TARGET_OBJECTS:vandrel_driver_camera_seams> ${filter_usbsim_def})
target_include_directories(vandrelfilter_usbsim PRIVATE
                           $<TARGET_PROPERTY:vandrelfilter,INCLUDE_DIRECTORIES>)
target_compile_definitions(vandrelfilter_usbsim PRIVATE
                           $<TARGET_PROPERTY:vandrelfilter,COMPILE_DEFINITIONS>)
target_link_libraries(vandrelfilter_usbsim PRIVATE $<TARGET_PROPERTY:vandrelfilter,LINK_LIBRARIES>
                      vandrel_usbsim_models)
set_target_properties(vandrelfilter_usbsim PROPERTIES PREFIX "")

# A host of the variant: the system's filter graph with the filter made by the
# DLL's class factory on a simulated camera.
vandrel_add_wine_test(test_wine_filter_camera SOURCES filter_camera_test.cpp
                      LIBRARIES ole32 oleaut32 uuid strmiids)
target_include_directories(test_wine_filter_camera PRIVATE ${PROJECT_SOURCE_DIR}
                           ${PROJECT_SOURCE_DIR}/camlib)
add_dependencies(test_wine_filter_camera vandrelfilter_usbsim)
