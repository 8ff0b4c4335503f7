# The Misc, Global, frame-rate and capture-mode panels on the simulated USB
# cameras, through the panel harness: a colour camera with a stepped speed,
# and one with a bandwidth and a precise frame rate.
foreach(name capture_panels precise_frame_rate_panel)
    vandrel_add_wine_test(test_wine_twain_${name} UI SOURCES twain_${name}_test.cpp
                          LIBRARIES twain_panel_harness)
    target_include_directories(test_wine_twain_${name} PRIVATE ${PROJECT_SOURCE_DIR}/camlib)
    # The source keeps its panels' states under the one settings key.
    set_tests_properties(test_wine_twain_${name} PROPERTIES RESOURCE_LOCK wine_twain_settings)
endforeach()
