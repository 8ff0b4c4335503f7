# Extra steps of test_app_files (included from tests/app/CMakeLists.txt with
# `name` set to the test program).
#
# Debian's own python3 carries the PIL and astropy modules the checks use.
find_program(VANDREL_DEBIAN_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
target_compile_definitions(${name} PRIVATE VANDREL_DEBIAN_PYTHON="${VANDREL_DEBIAN_PYTHON}")

# FITS files written by CFits, checked by fitsverify and read back by astropy.
if(NOT TARGET PkgConfig::CFITSIO)
    pkg_check_modules(CFITSIO REQUIRED IMPORTED_TARGET cfitsio)
endif()
add_executable(fits_sample_writer ${CMAKE_CURRENT_SOURCE_DIR}/files/fits_sample_writer.cpp
    ${PROJECT_SOURCE_DIR}/app/files/fits.cpp
    ${PROJECT_SOURCE_DIR}/app/files/byte_plane.cpp)
target_include_directories(fits_sample_writer PRIVATE ${PROJECT_SOURCE_DIR}/app)
target_link_libraries(fits_sample_writer PRIVATE PkgConfig::CFITSIO)
add_test(NAME app_files_fits_files
    COMMAND ${VANDREL_DEBIAN_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/files/check_fits.py
            $<TARGET_FILE:fits_sample_writer> ${CMAKE_CURRENT_BINARY_DIR}/fits_files)
set_tests_properties(app_files_fits_files PROPERTIES TIMEOUT 120)

# The small TIFF reader under libFuzzer for a minute, in a clang tree of its
# own (it is built with AddressSanitizer and UndefinedBehaviorSanitizer
# itself, so the sanitizer tree does not run it again).
if(NOT VANDREL_SANITIZE)
    add_test(NAME app_files_tiff_fuzz
        COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/files/fuzz/run_tiff_fuzz.sh ${PROJECT_SOURCE_DIR}
                ${CMAKE_BINARY_DIR}/tiff-fuzz 60 ${VANDREL_DEBIAN_PYTHON})
    set_tests_properties(app_files_tiff_fuzz PROPERTIES TIMEOUT 600 LABELS fuzz)
endif()
