# The in-process server vandrelfilter.dll: the Win32 glue (the win32/
# folders) over the platform-free parts, the camera library's core without
# its export marks and its Windows layer; its exports are the module
# definition's alone.
file(GLOB_RECURSE dshow_win32_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
list(FILTER dshow_win32_sources INCLUDE REGEX "/win32/")
add_library(vandrelfilter SHARED ${dshow_win32_sources}
            ${CMAKE_CURRENT_SOURCE_DIR}/server/win32/vandrelfilter.def)
target_link_libraries(vandrelfilter PRIVATE vandreldshow_core ole32 oleaut32 uuid strmiids user32 gdi32)
set_target_properties(vandrelfilter PROPERTIES PREFIX "" VANDREL_EXPORTS_DEF
                      ${CMAKE_CURRENT_SOURCE_DIR}/server/win32/vandrelfilter.def)
