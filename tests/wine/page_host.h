#pragma once
// A test host for the filter's property pages under Wine, as a property
// frame drives them: the page made through the server DLL's class factory,
// a page site offering a locale, the page's object (a filter over a
// scripted camera, or one of its pins), the dialog activated in a frame
// window, and the user's clicks, commands and scrolls sent to its controls.
#include <dshow.h>
#include <ocidl.h>
#include <windows.h>

#include <memory>
#include <string>

#include "api/camera/camera_interfaces.h"

namespace vandrel::dshow {
class CCamera;
class CameraHolders;
}  // namespace vandrel::dshow

namespace vandrel::testing {

// The frame's side of a page: the locale it offers (0: none) and the
// status changes the page reports.
class PageSite final : public IPropertyPageSite {
  public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    HRESULT STDMETHODCALLTYPE OnStatusChange(DWORD flags) override;
    HRESULT STDMETHODCALLTYPE GetLocaleID(LCID* locale) override;
    HRESULT STDMETHODCALLTYPE GetPageContainer(::IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(MSG*) override { return E_NOTIMPL; }

    LCID locale = 0;
    ULONG refs = 1;
    DWORD statusFlags = 0;
};

// The capture filter open on `camera` (a scripted camera of the test), as
// the pages meet it: its unknown, and its pins by name. Declare it before
// the hosts and graphs that hold it, so that they let it go first.
class ScriptedFilter {
  public:
    explicit ScriptedFilter(ICam& camera);
    ~ScriptedFilter();
    ScriptedFilter(const ScriptedFilter&) = delete;
    ScriptedFilter& operator=(const ScriptedFilter&) = delete;

    bool Open() const { return filter_ != nullptr; }
    // Borrowed: the filter's own unknown.
    ::IUnknown* Filter() const;
    IBaseFilter* BaseFilter() const;
    // A reference to the pin `name` ("Preview", "~Still"), or null.
    IPin* Pin(const wchar_t* name) const;

  private:
    struct Services;
    std::unique_ptr<Services> services_;
    dshow::CCamera* filter_ = nullptr;  // one reference of ours
};

// The server's test variant on simulated USB cameras.
constexpr wchar_t kSimulatedServer[] = L"vandrelfilter_usbsim.dll";

// The variant's generic filter, made through its class factory, open on the
// first of `cameras` (as VANDREL_USBSIM_CAMERAS lists them; set before the
// variant's first enumeration, so one list per program), and the filter's
// camera interface to read the camera back. Declare it before the hosts
// that hold it.
class SimulatedFilter {
  public:
    explicit SimulatedFilter(const wchar_t* cameras = L"Model09:pattern");
    ~SimulatedFilter();
    SimulatedFilter(const SimulatedFilter&) = delete;
    SimulatedFilter& operator=(const SimulatedFilter&) = delete;

    bool Open() const { return cam_ != nullptr; }
    ::IUnknown* Filter() const { return filter_; }
    IBaseFilter* BaseFilter() const { return filter_; }
    // A reference to the pin `name` ("Preview", "~Still"), or null.
    IPin* Pin(const wchar_t* name) const;
    // The filter's camera interface (its first 153 operations).
    ICam* Cam() const { return cam_; }

  private:
    IBaseFilter* filter_ = nullptr;  // one reference of ours
    ICam* cam_ = nullptr;            // one reference of ours
};

class PageHost {
  public:
    // The server DLL the pages come from.
    explicit PageHost(const wchar_t* dll = L"vandrelfilter.dll");
    ~PageHost();
    PageHost(const PageHost&) = delete;
    PageHost& operator=(const PageHost&) = delete;

    // Any class of the DLL (a filter of a test variant, say) through its
    // class factory: the factory's result.
    HRESULT CreateServerObject(const GUID& clsid, REFIID riid, void** out) const;
    // The page of `clsid` through the DLL's class factory: its result.
    HRESULT Create(const GUID& clsid);
    // The same by page class ("CSize22PropertyPage").
    HRESULT Create(const char* pageClass);
    // A page made by the test itself; the host takes the reference given.
    void Adopt(IPropertyPage* page) { page_ = page; }
    IPropertyPage* Page() const { return page_; }
    PageSite& Site() { return site_; }

    // SetPageSite with the site (its locale set before), then SetObjects
    // with `object`: the result of SetObjects.
    HRESULT Connect(::IUnknown* object);
    // Activate in the frame window, shown; S_OK when the dialog exists.
    HRESULT Activate();
    HRESULT Deactivate();
    // SetObjects with none, then the site taken back.
    HRESULT Disconnect();
    HRESULT Apply() { return page_->Apply(); }

    HWND Frame() const { return frame_; }
    // How often the frame's default button (IDOK) was pressed.
    int FrameOkCount() const;
    HWND Dialog() const;
    HWND Control(int id) const { return ::GetDlgItem(Dialog(), id); }
    std::wstring Text(int id) const;
    bool Checked(int id) const;
    bool Enabled(int id) const { return ::IsWindowEnabled(Control(id)) != FALSE; }

    // A click as the user makes it: the button's own click, which checks an
    // automatic radio button and tells the dialog.
    void Click(int id);
    // WM_COMMAND with `code` from control `id`, as the control sends it.
    void Command(int id, WORD code);
    // WM_HSCROLL or WM_VSCROLL from control `id`.
    void Scroll(int id, UINT message, WORD code, WORD position = 0);
    // A key pressed in control `id` (down and up, as the keyboard sends it).
    void Key(int id, WPARAM key);
    // Handles every message waiting for this thread (posted broadcasts too).
    void Pump();
    // What the screen shows of the frame, as a BMP file.
    void Screenshot(const char* path);

  private:
    HMODULE module_ = nullptr;  // loaded once per program
    PageSite site_;
    IPropertyPage* page_ = nullptr;
    HWND frame_ = nullptr;  // the program's one frame
    HWND sheet_ = nullptr;  // this host's child of the frame, which holds the page
    bool connected_ = false;
    bool active_ = false;
};

}  // namespace vandrel::testing
