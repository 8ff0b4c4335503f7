# Extra steps of test_app_shell (included from tests/app/CMakeLists.txt with
# `name` set to the test program).
#
# Debian's own python3 carries the astropy module the checks use.
find_program(VANDREL_DEBIAN_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
target_compile_definitions(${name} PRIVATE VANDREL_DEBIAN_PYTHON="${VANDREL_DEBIAN_PYTHON}")

# The main window's CSV export read back by Python's own csv module.
add_executable(measure_export_sample ${CMAKE_CURRENT_SOURCE_DIR}/shell/measure_export_sample.cpp)
target_link_libraries(measure_export_sample PRIVATE vandrel_app)
add_test(NAME app_shell_export_csv
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/run_isolated.sh ${VANDREL_DEBIAN_PYTHON}
            ${CMAKE_CURRENT_SOURCE_DIR}/shell/check_export_csv.py
            $<TARGET_FILE:measure_export_sample> ${PROJECT_SOURCE_DIR}
            ${CMAKE_CURRENT_BINARY_DIR}/export_csv)
set_tests_properties(app_shell_export_csv PROPERTIES TIMEOUT 60)

# The processing screenshots feed the depth-of-field view through the live
# fusion engine.
target_link_libraries(${name} PRIVATE fylmora_liveedf)
