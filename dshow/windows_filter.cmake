# The cross tree's part of the filter: our own COM and DirectShow layer
# (base/win32, compiled against the system's interface declarations) as a
# library of its own, and the in-process server vandrelfilter.dll: the
# server's Win32 glue (server/win32) over the platform-free parts, the camera
# library's core without its export marks and its Windows layer; its exports
# are the module definition's alone.
file(GLOB dshow_com_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/base/win32/*.cpp)
add_library(vandreldshow_com STATIC ${dshow_com_sources})
target_link_libraries(vandreldshow_com PUBLIC vandreldshow_core ole32 oleaut32 uuid strmiids)

# The capture filter object and its pins (filter/win32) over the layer.
file(GLOB dshow_filter_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/filter/win32/*.cpp)
add_library(vandreldshow_filter STATIC ${dshow_filter_sources})
target_link_libraries(vandreldshow_filter PUBLIC vandreldshow_com)

file(GLOB dshow_server_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/server/win32/*.cpp)
add_library(vandrelfilter SHARED ${dshow_server_sources}
            ${CMAKE_CURRENT_SOURCE_DIR}/server/win32/vandrelfilter.def)
target_link_libraries(vandrelfilter PRIVATE vandreldshow_filter vandrelmui_win
                      vandrelpages_shared_win vandrelmui_resources user32 gdi32)
set_target_properties(vandrelfilter PROPERTIES PREFIX "" VANDREL_EXPORTS_DEF
                      ${CMAKE_CURRENT_SOURCE_DIR}/server/win32/vandrelfilter.def)
