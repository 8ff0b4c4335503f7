# Extra steps of test_app_measure (included from tests/app/CMakeLists.txt with
# `name` set to the test program).
#
# The CSV export read back by Python's own csv module (Debian's python3).
find_program(VANDREL_DEBIAN_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
add_executable(measure_csv_sample ${CMAKE_CURRENT_SOURCE_DIR}/measure/csv_sample_writer.cpp)
target_link_libraries(measure_csv_sample PRIVATE vandrel_app)
add_test(NAME app_measure_csv_parse
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/run_isolated.sh ${VANDREL_DEBIAN_PYTHON}
            ${CMAKE_CURRENT_SOURCE_DIR}/measure/check_csv.py $<TARGET_FILE:measure_csv_sample>
            ${PROJECT_SOURCE_DIR}/i18n/en.xml ${CMAKE_CURRENT_BINARY_DIR}/measure_csv)
set_tests_properties(app_measure_csv_parse PROPERTIES TIMEOUT 60)

# The measurement layer read back by exiftool and the exiv2 command line and
# decoded by Python on its own.
add_executable(measure_layer_sample ${CMAKE_CURRENT_SOURCE_DIR}/measure/layer_sample_writer.cpp)
target_link_libraries(measure_layer_sample PRIVATE vandrel_app)
target_include_directories(measure_layer_sample PRIVATE ${PROJECT_SOURCE_DIR})
add_test(NAME app_measure_layer_readers
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/run_isolated.sh ${VANDREL_DEBIAN_PYTHON}
            ${CMAKE_CURRENT_SOURCE_DIR}/measure/check_layer.py
            $<TARGET_FILE:measure_layer_sample> ${CMAKE_CURRENT_BINARY_DIR}/measure_layer)
set_tests_properties(app_measure_layer_readers PROPERTIES TIMEOUT 60)
