#The data source 's test variant on simulated USB cameras: the product' s
#plug - in(its own camera device over the library's real camera objects, the
#core it carries), with the core's device I/O and device inventory bound at
#link time to the simulated cameras VANDREL_USBSIM_CAMERAS lists(as
#vandrelcam_sim binds them), and test hooks exported beside DS_Entry.The
#seams ' objects come first on the link line, so the archive' s system bodies
#are never pulled.Never a release deliverable.
file(GLOB twain_usbsim_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/twain/win32/*.cpp)
list(FILTER twain_usbsim_sources EXCLUDE REGEX "camera_device_factory\\.cpp$")
add_library(vandreltwain_usbsim SHARED ${twain_usbsim_sources} twain_usbsim_camera_factory.cpp
            ${PROJECT_SOURCE_DIR}/sim/win/usbcam/process_driver_cameras.cpp
            ${PROJECT_SOURCE_DIR}/sim/win/usbcam/driver_camera_bus.cpp
            ${PROJECT_SOURCE_DIR}/twain/win32/vandreltwain.rc vandreltwain_usbsim.def)
target_include_directories(vandreltwain_usbsim PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(vandreltwain_usbsim PRIVATE vandreltwain_ui vandreltwain_core vandrelmui_win
                      vandrelpages_shared_win vandrelmui_resources vandrel_usbsim_models user32
                      gdi32 comdlg32)
set_target_properties(vandreltwain_usbsim PROPERTIES PREFIX "" SUFFIX ".ds")

# A test host for the panels: the harness and the programs built on it.
add_library(twain_panel_harness STATIC twain_panel_harness.cpp
            ${PROJECT_SOURCE_DIR}/twain/panels/panel_catalogue.cpp)
target_include_directories(twain_panel_harness PUBLIC ${PROJECT_SOURCE_DIR}
                                                      ${PROJECT_SOURCE_DIR}/camlib)
target_link_libraries(twain_panel_harness PUBLIC gdi32 user32)
add_dependencies(twain_panel_harness vandreltwain_usbsim twain_fake_dsm)

vandrel_add_wine_test(test_wine_twain_panels UI SOURCES twain_panel_smoke_test.cpp
                      LIBRARIES twain_panel_harness)
# The source keeps its panels' states under the one settings key.
set_tests_properties(test_wine_twain_panels PROPERTIES RESOURCE_LOCK wine_twain_settings)

# The image panels (exposure, histogram, colour, white balance, formats).
vandrel_add_wine_test(test_wine_twain_image_panels UI SOURCES twain_image_panels_test.cpp
                      LIBRARIES twain_panel_harness vandrelpages_shared comctl32)
set_tests_properties(test_wine_twain_image_panels PROPERTIES RESOURCE_LOCK wine_twain_settings)

# The same panels on a monochrome camera, in a process of its own (the bus
# plugs the cameras its environment names once per process).
vandrel_add_wine_test(test_wine_twain_mono_panels UI SOURCES twain_mono_panels_test.cpp
                      LIBRARIES twain_panel_harness comctl32)
set_tests_properties(test_wine_twain_mono_panels PROPERTIES RESOURCE_LOCK wine_twain_settings)

# The pixel-format panel on a camera deeper than 8 bits (it streams large
# frames under Wine: a long run on a loaded machine).
vandrel_add_wine_test(test_wine_twain_format_panels UI SOURCES twain_format_panels_test.cpp
                      LIBRARIES twain_panel_harness)
set_tests_properties(test_wine_twain_format_panels PROPERTIES RESOURCE_LOCK wine_twain_settings
                                                              TIMEOUT 900)
