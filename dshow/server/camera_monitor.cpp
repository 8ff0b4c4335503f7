/*
 * Republishes the camera filters when the list of cameras differs from the one the caller's buffer
 * describes. The cameras are enumerated once, turned into a text by MonitorState and compared with
 * the buffer; equal texts end the call before a mapper is made. Otherwise the old filters go, the
 * new ones are registered from that same enumeration, and the new text is copied back for the next
 * call.
 */
#include "dshow/server/camera_monitor.h"

#include <algorithm>
#include <memory>

#include "dshow/server/camera_filters.h"
#include "dshow/server/filter_guids.h"
#include "dshow/server/filter_templates.h"

namespace vandrel::dshow {
namespace {

win::WideView Clipped(const win::WideString& text) {
    return win::WideView(text).substr(0, kCameraTextChars);
}

// The caller's state: up to its terminator, never beyond the buffer.
win::WideView StateOf(const win::WCHAR* state) {
    // The bound is tested before the character is read, so a buffer without a terminator is not
    // overrun.
    size_t length = 0;
    while (length < kMonitorStateChars && state[length] != 0) ++length;
    return win::WideView(state, length);
}

}  // namespace

win::WideString MonitorState(const std::vector<CameraEntry>& cameras) {
    win::WideString state;
    const size_t published = std::min(cameras.size(), kPublishedCameras);
    for (size_t i = 0; i < published; ++i) {
        // Two cameras A and B with ids 1 and 2 give "A|1|B|2|"; no cameras give an empty text.
        state += Clipped(cameras[i].displayName);
        state += VWTEXT('|');
        state += Clipped(cameras[i].id);
        state += VWTEXT('|');
    }
    return state;
}

void RunCameraMonitor(win::WCHAR* state, bool mirror32, CameraSource& source,
                      FilterMapperFactory& mappers, win::Registry& registry) {
    std::vector<CameraEntry> cameras;
    win::WideString current;
    if (state) {
        cameras = source.Enumerate();
        current = MonitorState(cameras);
        if (StateOf(state) == win::WideView(current)) return;
    }
    std::unique_ptr<FilterMapper> mapper;
    if (mappers.Create(&mapper) >= 0 && mapper) {
        UnregisterCameraFilters(*mapper, registry, mirror32);
        if (!state) {
            RegisterCameraFilter(*mapper, registry, kGenericFilterClsid, mirror32,
                                 VWTEXT("VandrelCam"), nullptr);
        } else {
            const size_t published = std::min(cameras.size(), kPublishedCameras);
            for (size_t i = 0; i < published; ++i) {
                const win::WideString name(Clipped(cameras[i].displayName));
                const win::WideString id(Clipped(cameras[i].id));
                // The position in the list is the slot, so the first camera gets slot 0, and a
                // camera's class can change when one before it is unplugged.
                RegisterCameraFilter(*mapper, registry, CameraFilterClsid(static_cast<uint8_t>(i)),
                                     mirror32, name.c_str(), id.c_str());
            }
        }
    }
    if (!state) return;
    // Sixteen cameras at full length make 16 x 128 = 2,048 characters, exactly this limit, which
    // leaves one place for the terminator.
    const size_t length = std::min(current.size(), kMonitorStateChars - 1);
    std::copy_n(current.c_str(), length, state);
    state[length] = 0;
}

}  // namespace vandrel::dshow
