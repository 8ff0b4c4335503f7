// The server's entry points: DllMain (the camera library's start-up with its
// settings below Software\Vandrel\dshow, the module's values), the
// registration exports and the camera exports, over the system's registry,
// filter mapper and the library's enumeration.
//
// DllMain leaves the host's C locale alone: a plug-in that set it would
// change the number parsing of the host that shares the run-time library.
#if defined(_WIN32)
#include <windows.h>

#include "dshow/base/win32/win32_filter_mapper.h"
#include "dshow/server/camera_monitor.h"
#include "dshow/server/camera_source.h"
#include "dshow/server/server_registration.h"
#include "dshow/server/win32/module_filters.h"
#include "dshow/server/win32/module_values.h"
#include "vandrelcam.h"
#include "win/win32/library_entry.h"
#include "win/win32/win32_services.h"

namespace vandrel::dshow {
namespace {

Win32FilterMapperFactory& Mappers() {
    static auto* mappers = new Win32FilterMapperFactory();
    return *mappers;
}

// COM for the registration exports' own work, as a registration tool may
// call them on a thread without it; a thread already in COM keeps its model.
class ComScope {
  public:
    ComScope() : initialised_(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ComScope() {
        if (initialised_) ::CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

  private:
    bool initialised_;
};

win::WideString ModulePath() {
    return win::Win32ModuleLoader().FileName(reinterpret_cast<win::ModuleHandle>(ServerModule()));
}

}  // namespace
}  // namespace vandrel::dshow

using namespace vandrel;

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    switch (reason) {
        case DLL_PROCESS_ATTACH:
            ::DisableThreadLibraryCalls(instance);
            dshow::SetServerModule(instance);
            win::StartCameraLibrary(instance, win::SettingsRoot::kCaptureFilter);
            break;
        case DLL_PROCESS_DETACH:
            // A non-null `reserved`: the process is ending, not a FreeLibrary.
            win::StopCameraLibrary(reserved != nullptr);
            break;
        default:
            break;
    }
    return TRUE;
}

extern "C" HRESULT WINAPI DllRegisterServer() {
    dshow::ComScope com;
    return dshow::RegisterFilterServer(win::Win32Registry(), dshow::Mappers(), dshow::ModulePath());
}

extern "C" HRESULT WINAPI DllUnregisterServer() {
    dshow::ComScope com;
    return dshow::UnregisterFilterServer(win::Win32Registry(), dshow::Mappers());
}

extern "C" int WINAPI DshowEnumCamera() {
    return static_cast<int>(dshow::ServerCameraSource().Enumerate().size());
}

extern "C" const wchar_t* WINAPI DshowGetModelName(unsigned index) {
    return dshow::CameraModelName(dshow::ServerCameraSource(), index);
}

// `state`: null, or the caller's buffer of 2,049 characters kept between calls.
extern "C" void WINAPI DshowMon(wchar_t* state, int mirror32) {
    dshow::RunCameraMonitor(state, mirror32 != 0, dshow::ServerCameraSource(), dshow::Mappers(),
                            win::Win32Registry());
}
extern "C" HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID riid, void** out) {
    return dshow::ServeClassObject(dshow::ModuleTemplates(), dshow::ModuleTemplateCount(), clsid,
                                   riid, out);
}

extern "C" HRESULT WINAPI DllCanUnloadNow() {
    return dshow::ServerCanUnloadNow();
}

extern "C" ::IUnknown* WINAPI DshowOpenCamera(unsigned index) {
    return dshow::OpenCameraFilter(index);
}

// The guide port, as the camera library offers it.
extern "C" int WINAPI AscomST4Connect(int connect) {
    return DllST4Connect(connect);
}

extern "C" HRESULT WINAPI AscomST4PlusGuide(unsigned direction, unsigned duration) {
    return DllST4PlusGuide(direction, duration);
}

extern "C" int WINAPI AscomST4PlusGuideState() {
    return DllST4PlusGuideState();
}
#endif
