# The recording tests read the written videos back with the network-camera
# library tests' own readers.
target_sources(test_app_camera PRIVATE ${PROJECT_SOURCE_DIR}/tests/vandrelnam/video_file_reader.cpp)
target_link_libraries(test_app_camera PRIVATE PkgConfig::VANDRELNAM_AV)
# The UVC camera's Motion-JPEG frames are checked against libturbojpeg's decoding.
target_link_libraries(test_app_camera PRIVATE PkgConfig::VANDRELNAM_TURBOJPEG)
