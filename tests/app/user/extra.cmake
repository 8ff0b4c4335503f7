# Extra steps of test_app_user (included from tests/app/CMakeLists.txt with
# `name` set to the test program): the recordings are decoded with the
# network-camera library tests' own readers, through libavcodec.
target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/vandrelnam/video_file_reader.cpp)
target_link_libraries(${name} PRIVATE PkgConfig::VANDRELNAM_AV)
