# Extra steps of test_app_processing (included from tests/app/CMakeLists.txt
# with `name` set to the test program).
#
# The depth-of-field view's tests feed it through the live fusion engine.
target_link_libraries(${name} PRIVATE fylmora_liveedf)
