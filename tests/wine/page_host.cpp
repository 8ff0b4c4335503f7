/*
 * Drives property pages in a real window the way a property frame would, and supplies the filters
 * they connect to. A page comes from the server DLL's class factory or from the test, gets the
 * host's site and an object in Connect, and puts its dialog into the host's sheet in Activate; the
 * input helpers then send messages to that dialog and pump the thread's queue. All hosts share one
 * frame window and the count of IDOK presses stored on it. A filter is built either directly over
 * a scripted camera or through the factory of the simulated server, and must outlive the hosts
 * that hold it.
 */
#include "tests/wine/page_host.h"

#include <cstdio>
#include <map>
#include <new>
#include <vector>

#include "dshow/filter/camera_holders.h"
#include "dshow/filter/page_lists.h"
#include "dshow/filter/win32/capture_filter.h"
#include "tests/wine/window_screenshot.h"

namespace vandrel::testing {
namespace {

using namespace vandrel::dshow;

constexpr wchar_t kFrameClass[] = L"VandrelPageHostFrame";
constexpr wchar_t kSheetClass[] = L"VandrelPageHostSheet";

constexpr wchar_t kOkCount[] = L"VandrelPageHostOk";

// The frame counts the default-button presses that reach it.
LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
        // A property that is not set reads as null, which is a count of 0; the first press then
        // stores 1.
        const auto count = reinterpret_cast<INT_PTR>(GetPropW(window, kOkCount));
        SetPropW(window, kOkCount, reinterpret_cast<HANDLE>(count + 1));
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void RegisterHostClasses() {
    // The static initializer runs once per program, however many hosts are made; registering the
    // same class name again would fail.
    static const bool registered = [] {
        WNDCLASSW frame{};
        frame.lpfnWndProc = FrameProc;
        frame.hInstance = GetModuleHandleW(nullptr);
        frame.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        frame.lpszClassName = kFrameClass;
        RegisterClassW(&frame);
        // The sheet differs from the frame only in name and procedure. With DefWindowProcW it
        // counts nothing, so only an IDOK that reaches the frame itself shows up.
        WNDCLASSW sheet = frame;
        sheet.lpfnWndProc = DefWindowProcW;
        sheet.lpszClassName = kSheetClass;
        RegisterClassW(&sheet);
        return true;
    }();
    (void)registered;
}

class OneCamera final : public CameraSource {
  public:
    std::vector<CameraEntry> Enumerate() override {
        return {CameraEntry{L"Scripted Cam", L"scripted-1", L"Scripted Model"}};
    }
};

class ScriptedOpener final : public CameraOpener {
  public:
    explicit ScriptedOpener(ICam& camera) : camera_(camera) {}
    // The identifier is ignored: whatever the filter asks for, it gets the test's camera. Close
    // does nothing because the test owns that camera.
    ICam* Open(const win::WideString&) override { return &camera_; }
    void Close(ICam&) override {}

  private:
    ICam& camera_;
};

// The server stays loaded for the program's life, as a host keeps it: its
// texts are chosen once per process.
HMODULE LoadServer(const wchar_t* dll) {
    static std::map<std::wstring, HMODULE> loaded;
    // A first lookup inserts null, and a load that fails leaves it null, so the next call tries
    // again. Nothing here frees a loaded module.
    HMODULE& module = loaded[dll];
    if (!module) module = LoadLibraryW(dll);
    return module;
}

HRESULT CreateFromServer(HMODULE module, const GUID& clsid, REFIID riid, void** out) {
    if (!module) return E_FAIL;
    using GetClassObject = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
    auto get = reinterpret_cast<GetClassObject>(
        reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")));
    if (!get) return E_FAIL;
    IClassFactory* factory = nullptr;
    HRESULT hr = get(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(hr)) return hr;
    hr = factory->CreateInstance(nullptr, riid, out);
    // The factory is needed for one object only and is released whether or not the creation
    // succeeded.
    factory->Release();
    return hr;
}

// The generic filter's class: it opens the first camera listed.
const CLSID kGenericFilter = {
    0xEA6387A5, 0x60C7, 0x41D3, {0xB0, 0x58, 0x8D, 0x90, 0x58, 0x0A, 0x7B, 0xE1}};

IPin* PinOf(IBaseFilter* filter, const wchar_t* name) {
    // FindPin adds a reference, which passes to the caller. A missing filter and an unknown name
    // both give null.
    IPin* pin = nullptr;
    if (!filter || FAILED(filter->FindPin(name, &pin))) return nullptr;
    return pin;
}

win::WideString NoRegisteredId(const GUID&) {
    return {};
}

}  // namespace

HRESULT PageSite::QueryInterface(REFIID riid, void** out) {
    if (riid != IID_IUnknown && riid != IID_IPropertyPageSite) return E_NOINTERFACE;
    *out = this;
    // The count is only bookkeeping: the site is a member or a local, and its Release deletes
    // nothing.
    AddRef();
    return S_OK;
}

HRESULT PageSite::OnStatusChange(DWORD flags) {
    // Flags add up over the page's life, so a test can still see one that was reported before a
    // later change.
    statusFlags |= flags;
    return S_OK;
}

HRESULT PageSite::GetLocaleID(LCID* out) {
    if (!out) return E_POINTER;
    if (locale == 0) return E_NOTIMPL;
    *out = locale;
    return S_OK;
}

// ---- The filter ----

struct ScriptedFilter::Services {
    // The holders are built from the opener, so the opener must stay declared before them: members
    // are initialized in the order of declaration.
    explicit Services(ICam& camera) : opener(camera), holders(opener) {}
    OneCamera cameras;
    ScriptedOpener opener;
    CameraHolders holders;
};

ScriptedFilter::ScriptedFilter(ICam& camera) : services_(std::make_unique<Services>(camera)) {
    // Starts as a failure, so the filter counts as open only if its constructor reports success.
    HRESULT hr = E_FAIL;
    auto* filter = new (std::nothrow)
        CCamera({services_->cameras, services_->holders, &NoRegisteredId}, -1, 0, nullptr, &hr);
    if (!filter) return;
    // Takes our one reference. After a failed construction, giving it back is what destroys the
    // filter, and `filter_` stays null so that Open() is false.
    filter->NonDelegatingAddRef();
    if (FAILED(hr)) {
        filter->NonDelegatingRelease();
        return;
    }
    filter_ = filter;
}

ScriptedFilter::~ScriptedFilter() {
    // A result of 0 means the filter is gone and the services may go with it. If a graph still
    // held one reference, the result would be 1 and the services would be given up undestroyed
    // below.
    if (!filter_ || filter_->NonDelegatingRelease() == 0) return;
    // A page or graph still holds the filter, whose last release reaches
    // the holders: they stay, and the test hears of its order.
    std::fprintf(stderr, "ScriptedFilter: the filter outlives its test's scripted camera\n");
    services_.release();
}

::IUnknown* ScriptedFilter::Filter() const {
    return filter_ ? filter_->GetOwner() : nullptr;
}

IBaseFilter* ScriptedFilter::BaseFilter() const {
    return filter_;
}

IPin* ScriptedFilter::Pin(const wchar_t* name) const {
    return PinOf(filter_, name);
}

// ---- The simulated camera's filter ----

SimulatedFilter::SimulatedFilter(const wchar_t* cameras) {
    // The variant plugs the listed cameras at its first enumeration.
    SetEnvironmentVariableW(L"VANDREL_USBSIM_CAMERAS", cameras);
    if (FAILED(CreateFromServer(LoadServer(kSimulatedServer), kGenericFilter, IID_IBaseFilter,
                                reinterpret_cast<void**>(&filter_))))
        filter_ = nullptr;
    // `cam_` stays null if the filter was not made or offers no camera interface; Open() looks at
    // this pointer and not at the filter.
    void* face = nullptr;
    if (filter_ && SUCCEEDED(filter_->QueryInterface(AsGuid(kIidICam), &face)))
        cam_ = static_cast<ICam*>(face);
}

SimulatedFilter::~SimulatedFilter() {
    if (cam_) cam_->Release();
    if (filter_) filter_->Release();
}

IPin* SimulatedFilter::Pin(const wchar_t* name) const {
    return PinOf(filter_, name);
}

// ---- The host ----

// One frame for the program: Wine takes seconds to take a top-level window
// off the screen, so the frame stays and each host brings its own sheet.
HWND ProgramFrame() {
    static HWND frame = [] {
        RegisterHostClasses();
        // The classes have to be registered before the first window is created; the sheet's class
        // is registered in the same step, so the hosts can rely on it.
        return CreateWindowExW(0, kFrameClass, L"Page host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20,
                               20, 700, 420, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    }();
    return frame;
}

// A DLL that does not load is noticed only in the Create calls, which then return E_FAIL; a host
// with an adopted page works without it.
PageHost::PageHost(const wchar_t* dll) : module_(LoadServer(dll)), frame_(ProgramFrame()) {
    // Starts the count again at 0. The frame is shared, so making a second host also clears the
    // count that a living first one reads.
    SetPropW(frame_, kOkCount, nullptr);
    // WS_EX_CONTROLPARENT lets the dialog manager, called for the frame in Key, reach through the
    // sheet to the page's controls.
    sheet_ = CreateWindowExW(WS_EX_CONTROLPARENT, kSheetClass, L"", WS_CHILD | WS_VISIBLE, 0, 0,
                             700, 420, frame_, nullptr, GetModuleHandleW(nullptr), nullptr);
}

// Goes backwards through the page's life: the dialog goes before the sheet it sits in, and the
// site is taken back before this host, which contains it, is gone. The last pump clears what the
// closing windows left in the queue.
PageHost::~PageHost() {
    if (active_) Deactivate();
    if (connected_) Disconnect();
    if (page_) page_->Release();
    if (sheet_) DestroyWindow(sheet_);
    Pump();
}

HRESULT PageHost::CreateServerObject(const GUID& clsid, REFIID riid, void** out) const {
    return CreateFromServer(module_, clsid, riid, out);
}

HRESULT PageHost::Create(const GUID& clsid) {
    return CreateServerObject(clsid, IID_IPropertyPage, reinterpret_cast<void**>(&page_));
}

HRESULT PageHost::Create(const char* pageClass) {
    const win::Guid* clsid = PageClsid(pageClass);
    if (!clsid) return E_INVALIDARG;
    // Relies on win::Guid having the same layout as GUID.
    return Create(reinterpret_cast<const GUID&>(*clsid));
}

HRESULT PageHost::Connect(::IUnknown* object) {
    if (!page_) return E_UNEXPECTED;
    HRESULT hr = page_->SetPageSite(&site_);
    if (FAILED(hr)) return hr;
    hr = page_->SetObjects(1, &object);
    connected_ = true;  // the site is set either way
    return hr;
}

HRESULT PageHost::Activate() {
    RECT rect{0, 0, 680, 380};
    const HRESULT hr = page_->Activate(sheet_, &rect, FALSE);
    active_ = SUCCEEDED(hr);
    Pump();
    return hr;
}

HRESULT PageHost::Deactivate() {
    // Cleared before the call, so the destructor does not deactivate a second time even if the
    // page returns an error.
    active_ = false;
    return page_->Deactivate();
}

HRESULT PageHost::Disconnect() {
    connected_ = false;
    const HRESULT hr = page_->SetObjects(0, nullptr);
    page_->SetPageSite(nullptr);
    return hr;
}

int PageHost::FrameOkCount() const {
    return static_cast<int>(reinterpret_cast<INT_PTR>(GetPropW(frame_, kOkCount)));
}

HWND PageHost::Dialog() const {
    // The page's dialog is the sheet's only child. Before activation this is null, and so is any
    // Control.
    return GetWindow(sheet_, GW_CHILD);
}

std::wstring PageHost::Text(int id) const {
    wchar_t text[256] = {};
    GetWindowTextW(Control(id), text, 256);
    return text;
}

bool PageHost::Checked(int id) const {
    return SendMessageW(Control(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void PageHost::Click(int id) {
    SendMessageW(Control(id), BM_CLICK, 0, 0);
    Pump();
}

void PageHost::Command(int id, WORD code) {
    // Goes straight to the dialog, so it also arrives for a disabled control, which a click would
    // not get past.
    SendMessageW(Dialog(), WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(Control(id)));
    Pump();
}

void PageHost::Scroll(int id, UINT message, WORD code, WORD position) {
    // Only tells the dialog of the scroll and does not move the control; a caller whose page reads
    // the slider has to set its position first.
    SendMessageW(Dialog(), message, MAKEWPARAM(code, position),
                 reinterpret_cast<LPARAM>(Control(id)));
    Pump();
}

void PageHost::Key(int id, WPARAM key) {
    HWND control = Control(id);
    SetFocus(control);
    // Through the dialog manager as a frame's message loop would.
    MSG down{control, WM_KEYDOWN, key, 1, 0, {}};
    // The frame is passed as the dialog, so an Enter that the control does not claim becomes the
    // frame's IDOK. A message the dialog manager has consumed must not be dispatched again.
    if (!IsDialogMessageW(frame_, &down)) {
        TranslateMessage(&down);
        DispatchMessageW(&down);
    }
    // Repeat count 1 with bits 30 and 31 set: the key was down before and is now being released.
    MSG up{control, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u), 0, {}};
    if (!IsDialogMessageW(frame_, &up)) DispatchMessageW(&up);
    Pump();
}

void PageHost::Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void PageHost::Screenshot(const char* path) {
    // Paints the frame and all its children at once, so the picture does not show a state from
    // before the last change.
    RedrawWindow(frame_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Pump();
    SaveScreenshot(frame_, path);
}

}  // namespace vandrel::testing
