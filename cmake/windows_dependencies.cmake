# What the Windows cross tree takes from the host: Debian ships Boost's headers
# and the GoogleTest sources but no mingw builds of them, and no mingw libbz2.

# Boost is header-only here. The cross compiler sees a folder that holds
# nothing but a link to the host's Boost headers, never the whole host
# /usr/include (whose C library headers would shadow mingw's).
set(VANDREL_HOST_BOOST_HEADERS /usr/include/boost CACHE PATH "The host's Boost header folder")
if(NOT EXISTS ${VANDREL_HOST_BOOST_HEADERS}/version.hpp)
    message(FATAL_ERROR "no Boost headers at ${VANDREL_HOST_BOOST_HEADERS} (Debian: libboost-dev)")
endif()
set(boost_folder ${CMAKE_BINARY_DIR}/boost-headers)
file(MAKE_DIRECTORY ${boost_folder})
file(CREATE_LINK ${VANDREL_HOST_BOOST_HEADERS} ${boost_folder}/boost SYMBOLIC)
add_library(Boost::boost INTERFACE IMPORTED)
target_include_directories(Boost::boost SYSTEM INTERFACE ${boost_folder})

# libbz2 from Debian's own bzip2 source package (the release the host's
# libbz2 is built from, so the settings images stay byte for byte the same),
# fetched once through apt into the tree by scripts/fetch-bzip2-source.
set(VANDREL_BZIP2_SOURCE "" CACHE PATH "Unpacked bzip2 source (empty: fetched into the tree)")
if(NOT VANDREL_BZIP2_SOURCE)
    execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/fetch-bzip2-source ${CMAKE_BINARY_DIR}/_deps
                    OUTPUT_VARIABLE fetched OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR NOT EXISTS ${fetched}/bzlib.h)
        message(FATAL_ERROR "the bzip2 source could not be had (scripts/fetch-bzip2-source)")
    endif()
    set(VANDREL_BZIP2_SOURCE ${fetched} CACHE PATH "Unpacked bzip2 source" FORCE)
endif()
set(bzip2_sources blocksort.c huffman.c crctable.c randtable.c compress.c decompress.c bzlib.c)
list(TRANSFORM bzip2_sources PREPEND ${VANDREL_BZIP2_SOURCE}/)
add_library(vandrel_bzip2 STATIC ${bzip2_sources})
# Plain exported functions (bzlib.h otherwise declares pointers for a DLL
# loaded by hand); its own warnings are not ours to mend.
target_compile_definitions(vandrel_bzip2 PUBLIC BZ_EXPORT)
target_compile_options(vandrel_bzip2 PRIVATE -w)
target_include_directories(vandrel_bzip2 SYSTEM PUBLIC ${VANDREL_BZIP2_SOURCE})
add_library(BZip2::BZip2 ALIAS vandrel_bzip2)

# GoogleTest for the programs run under Wine, from Debian's googletest sources.
if(VANDREL_BUILD_TESTS)
    set(VANDREL_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(${VANDREL_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()
