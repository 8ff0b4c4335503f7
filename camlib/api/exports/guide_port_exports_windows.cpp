// The guide-port exports of the Windows builds: one process-wide port over
// the Windows layer's devices, and the camera guide operations under their
// second names.
#include <exception>
#include <memory>

#include "api/open/enumeration.h"
#include "base/log.h"
#include "vandrelcam.h"
#include "win/guide_port.h"
#include "win/usb_handle_table.h"
#include "win/utf16.h"
#include "win/win32/win32_services.h"

namespace vandrel {
namespace {

// Model flag of the cameras with a guide port.
constexpr uint64_t kModelFlagSt4 = 0x200;

std::vector<win::WideString> GuidingCameras() {
    DeviceList list;
    EnumUsbCameras(list);
    std::vector<win::WideString> ids;
    for (const DeviceRecord& record : list)
        if (record.model && (record.model->flag & kModelFlagSt4))
            ids.push_back(win::WidenUtf8(record.id));
    return ids;
}

// The port lives until the process ends; the host drives it from one thread.
win::GuidePort& ProcessGuidePort() {
    static auto* port = [] {
        win::WinServices& s = win::Win32Services();
        return new win::GuidePort(win::GuidePortServices{
            {s.devices, s.events, s.clock, s.modules, win::ProcessUsbHandleTable()},
            s.inventory,
            &GuidingCameras});
    }();
    return *port;
}

}  // namespace
}  // namespace vandrel

extern "C" {

VANDRELCAM_WINDOWS_API int DllST4Connect(int bConnect) {
    using namespace vandrel;
    try {
        return bConnect ? ProcessGuidePort().Connect() : ProcessGuidePort().Release();
    } catch (const std::exception& e) {
        VLOG_ERROR("%s: ex = %s", "DllST4Connect", e.what());
        return 0;
    }
}

VANDRELCAM_WINDOWS_API HRESULT DllST4PlusGuide(unsigned nDirect, unsigned nDuration) {
    return vandrel::ProcessGuidePort().Pulse(nDirect, nDuration);
}

VANDRELCAM_WINDOWS_API int DllST4PlusGuideState(void) {
    return vandrel::ProcessGuidePort().State();
}

VANDRELCAM_WINDOWS_API HRESULT HandleST4PlusGuide(HVandrelcam h, unsigned nDirect,
                                                  unsigned nDuration) {
    return Vandrelcam_ST4PlusGuide(h, nDirect, nDuration);
}

VANDRELCAM_WINDOWS_API HRESULT HandleST4PlusGuideState(HVandrelcam h) {
    return Vandrelcam_ST4PlusGuideState(h);
}

}  // extern "C"
