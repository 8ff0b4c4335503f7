// The filter server's test variant under Wine, on a simulated USB camera
// behind the library's own enumeration and open: the DLL's class factory
// makes a filter that lists and opens the camera; in the system's filter
// graph (filter, sample grabbers, null renderers) it runs frames at the size
// a stream-format request chose, delivers one still per trigger, pauses and
// stops without hanging; the standard controls and the filter's camera
// interface reach the camera, the field corrections among its operations.
#include <dshow.h>
#include <gtest/gtest.h>
#include <qedit.h>
#include <windows.h>

#include <atomic>
#include <memory>

#include "api/camera/camera_interfaces.h"

namespace {

using vandrel::ICam;

// The DLL's own class factory makes this class, so the tests need no registration for it. The two
// classes below are created through CoCreateInstance and must therefore be known to the system.
const CLSID kGenericFilter = {
    0xEA6387A5, 0x60C7, 0x41D3, {0xB0, 0x58, 0x8D, 0x90, 0x58, 0x0A, 0x7B, 0xE1}};
const CLSID kSampleGrabber = {
    0xC1F400A0, 0x3F08, 0x11D3, {0x9F, 0x0B, 0x00, 0x60, 0x08, 0x03, 0x9E, 0x37}};
const CLSID kNullRenderer = {
    0xC1F400A4, 0x3F08, 0x11D3, {0x9F, 0x0B, 0x00, 0x60, 0x08, 0x03, 0x9E, 0x37}};

using GetClassObject = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
using CanUnloadNow = HRESULT(WINAPI*)();
using EnumCamera = int(WINAPI*)();
using ModelName = const wchar_t*(WINAPI*)(unsigned);
using OpenCamera = ::IUnknown*(WINAPI*)(unsigned);

// Owns one COM reference and releases it on destruction. Copying is deleted because two holders of
// the same pointer would release it twice.
template <class T>
struct Com {
    T* p = nullptr;
    Com() = default;
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
    ~Com() { Reset(); }
    // Clearing the pointer makes a second Reset, or the destructor after one, do nothing. TearDown
    // relies on this when it empties the members before the DLL is unloaded.
    void Reset() {
        if (p) p->Release();
        p = nullptr;
    }
    // This and Out expose the raw slot for a callee to fill and release nothing first, so the
    // holder must be empty, or the old reference leaks.
    T** operator&() { return &p; }
    T* operator->() const { return p; }
    void** Out() { return reinterpret_cast<void**>(&p); }
};

template <typename Condition>
bool WaitFor(Condition condition) {
    // Polls every 10 ms for up to 3000 rounds, about 30 seconds plus the time the condition itself
    // takes. The condition is evaluated once more after the loop, so it must still hold then: a
    // test for an exact count fails if the count has moved on in between.
    for (int i = 0; i < 3000 && !condition(); ++i) Sleep(10);
    return condition();
}

// Counts the samples that pass a sample grabber, with the last one's length.
class SampleCounter final : public ISampleGrabberCB {
  public:
    // Hands out the object without counting a reference, which matches the constant AddRef and
    // Release below. The fixture owns the counters, so the grabber's references never decide their
    // lifetime.
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (iid != IID_IUnknown && iid != IID_ISampleGrabberCB) return E_NOINTERFACE;
        *out = this;
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP SampleCB(double, IMediaSample*) override { return S_OK; }
    // Runs on the graph's streaming thread while the test thread reads the counters, hence the
    // atomics. The length is stored before the count rises, so a reader that sees a new count also
    // finds a length at least that recent.
    STDMETHODIMP BufferCB(double, BYTE*, long length) override {
        lastLength = length;
        ++samples;
        return S_OK;
    }

    std::atomic<int> samples{0};
    std::atomic<long> lastLength{0};
};

// Returns the first pin of the wanted direction, connected or not, or null if there is none. The
// reference from Next passes to the caller, who must release it; pins of the other direction are
// released here.
IPin* PinOf(IBaseFilter* filter, PIN_DIRECTION direction) {
    Com<IEnumPins> pins;
    if (FAILED(filter->EnumPins(&pins))) return nullptr;
    IPin* pin = nullptr;
    while (pins->Next(1, &pin, nullptr) == S_OK) {
        PIN_DIRECTION d;
        if (SUCCEEDED(pin->QueryDirection(&d)) && d == direction) return pin;
        pin->Release();
    }
    return nullptr;
}

// Gives each test a freshly loaded DLL, one filter made by its factory and that filter's camera
// interface. The graph is not built here: a test that needs streaming calls Chain, and one that
// doesn't leaves the camera idle. SetUp may stop at any failed assertion, and since TearDown still
// runs, it has to cope with members that were never filled.
class FilterOnSimulatedCamera : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The variant plugs the listed cameras at its first enumeration.
        SetEnvironmentVariableW(L"VANDREL_USBSIM_CAMERAS", L"Model09:pattern");
    }
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
        module_ = LoadLibraryW(L"vandrelfilter_usbsim.dll");
        ASSERT_NE(module_, nullptr);
        getClassObject_ = Get<GetClassObject>("DllGetClassObject");
        canUnloadNow_ = Get<CanUnloadNow>("DllCanUnloadNow");
        ASSERT_TRUE(getClassObject_ && canUnloadNow_);
        Com<IClassFactory> factory;
        ASSERT_EQ(getClassObject_(kGenericFilter, IID_IClassFactory, factory.Out()), S_OK);
        ASSERT_EQ(factory->CreateInstance(nullptr, IID_IBaseFilter, filter_.Out()), S_OK);
        void* face = nullptr;
        ASSERT_EQ(filter_->QueryInterface(reinterpret_cast<const GUID&>(vandrel::kIidICam), &face),
                  S_OK);
        // The filter's camera interface holds the library's first 153 slots.
        camFace_.p = static_cast<::IUnknown*>(face);
        // Both members hold the same pointer, but only camFace_ owns the reference. cam_ is a
        // borrowed, typed view that must not be released and is invalid once camFace_ is reset.
        cam_ = reinterpret_cast<ICam*>(face);
    }
    // The order matters. Stopping the graph ends the callbacks, then every reference goes, and
    // only then can DllCanUnloadNow answer S_OK. The DLL is freed after that, because a Release on
    // one of its objects would otherwise run unloaded code. COM is closed last, when no interface
    // is held.
    void TearDown() override {
        if (control_.p) control_->Stop();
        camFace_.Reset();
        control_.Reset();
        for (auto& f : grabbers_) f.Reset();
        for (auto& f : renderers_) f.Reset();
        filter_.Reset();
        graph_.Reset();
        if (canUnloadNow_) EXPECT_EQ(canUnloadNow_(), S_OK) << "an object outlived the test";
        if (module_) FreeLibrary(module_);
        CoUninitialize();
    }
    template <typename F>
    F Get(const char* name) {
        // A missing export comes back as null, so callers assert the pointer before using it.
        return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
    }

    // The filter, and behind its pin `name` a sample grabber counting into
    // `counter` and a null renderer, in a graph.
    void Chain(int branch, const wchar_t* name, SampleCounter& counter) {
        // The first call builds the graph and adds the filter; a later call for the other branch
        // joins the same graph, so preview and still run and stop together.
        if (!graph_.p) {
            ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER,
                                       IID_IGraphBuilder, graph_.Out()),
                      S_OK);
            ASSERT_EQ(graph_->AddFilter(filter_.p, L"Capture"), S_OK);
            ASSERT_EQ(graph_->QueryInterface(IID_IMediaControl, control_.Out()), S_OK);
        }
        ASSERT_EQ(CoCreateInstance(kSampleGrabber, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                   grabbers_[branch].Out()),
                  S_OK);
        ASSERT_EQ(CoCreateInstance(kNullRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                   renderers_[branch].Out()),
                  S_OK);
        ASSERT_EQ(graph_->AddFilter(grabbers_[branch].p, nullptr), S_OK);
        ASSERT_EQ(graph_->AddFilter(renderers_[branch].p, nullptr), S_OK);
        Com<ISampleGrabber> grabber;
        ASSERT_EQ(grabbers_[branch]->QueryInterface(IID_ISampleGrabber, grabber.Out()), S_OK);
        // The second argument selects the callback: 1 means BufferCB, which gets the buffer's
        // length, so SampleCB above stays a stub.
        ASSERT_EQ(grabber->SetCallback(&counter, 1), S_OK);
        Com<IPin> out, grabberIn, grabberOut, rendererIn;
        ASSERT_EQ(filter_->FindPin(name, &out), S_OK);
        // PinOf already returns an owned reference, so it is stored directly and the holder
        // releases it.
        grabberIn.p = PinOf(grabbers_[branch].p, PINDIR_INPUT);
        grabberOut.p = PinOf(grabbers_[branch].p, PINDIR_OUTPUT);
        rendererIn.p = PinOf(renderers_[branch].p, PINDIR_INPUT);
        ASSERT_TRUE(grabberIn.p && grabberOut.p && rendererIn.p);
        // ConnectDirect inserts no converters between the pins, so the grabber sees the samples in
        // the format the filter's pin delivers. The chain is joined from the source onwards, as
        // the grabber passes on the type agreed at its input.
        ASSERT_EQ(graph_->ConnectDirect(out.p, grabberIn.p, nullptr), S_OK);
        ASSERT_EQ(graph_->ConnectDirect(grabberOut.p, rendererIn.p, nullptr), S_OK);
    }
    // Whether the graph reaches `wanted`. A live source answers a paused
    // state with VFW_S_CANT_CUE, and the graph may pass through it.
    bool Reaches(OAFilterState wanted) {
        return WaitFor([&] {
            // The initial -1 matches no real state, so a failed call cannot pass for the wanted
            // one. Each GetState waits up to 100 ms for a pending transition before WaitFor tries
            // again.
            OAFilterState state = -1;
            const HRESULT hr = control_->GetState(100, &state);
            return (hr == S_OK || hr == VFW_S_CANT_CUE) && state == wanted;
        });
    }

    HMODULE module_ = nullptr;
    GetClassObject getClassObject_ = nullptr;
    CanUnloadNow canUnloadNow_ = nullptr;
    Com<IGraphBuilder> graph_;
    Com<IMediaControl> control_;
    Com<IBaseFilter> filter_;
    Com<IBaseFilter> grabbers_[2];
    Com<IBaseFilter> renderers_[2];
    Com<::IUnknown> camFace_;
    ICam* cam_ = nullptr;
    // The grabbers' callbacks, alive until the graph is gone.
    SampleCounter frames_, stills_;
};

TEST_F(FilterOnSimulatedCamera, ListsAndOpensTheCamera) {
    auto count = Get<EnumCamera>("DshowEnumCamera");
    auto modelName = Get<ModelName>("DshowGetModelName");
    ASSERT_TRUE(count && modelName);
    EXPECT_EQ(count(), 1);
    ASSERT_NE(modelName(0), nullptr);
    EXPECT_EQ(modelName(1), nullptr);
    // The filter's camera is the open simulated camera.
    EXPECT_EQ(cam_->get_ResolutionNumber(), 2);
    uint32_t width = 0, height = 0;
    ASSERT_EQ(cam_->get_Resolution(1, &width, &height), S_OK);
    EXPECT_EQ(width, 640u);
    EXPECT_EQ(height, 480u);
    Com<IPin> still;
    EXPECT_EQ(filter_->FindPin(L"~Still", &still), S_OK) << "the camera has still sizes";

    // A filter opened by index shares the open camera.
    auto open = Get<OpenCamera>("DshowOpenCamera");
    ASSERT_TRUE(open);
    EXPECT_EQ(open(1), nullptr);
    Com<::IUnknown> second;
    // The export returns an owned reference, held by a local. Locals are released when the test
    // body ends, before TearDown asks whether the DLL can unload.
    second.p = open(0);
    ASSERT_NE(second.p, nullptr);
    Com<::IUnknown> secondFace;
    ASSERT_EQ(
        second->QueryInterface(reinterpret_cast<const GUID&>(vandrel::kIidICam), secondFace.Out()),
        S_OK);
    // Writing the hue through the first filter and reading it through the second shows that both
    // reach one camera.
    ASSERT_EQ(cam_->put_Hue(-25), S_OK);
    int32_t hue = 0;
    ASSERT_EQ(reinterpret_cast<ICam*>(secondFace.p)->get_Hue(&hue), S_OK);
    EXPECT_EQ(hue, -25);
}

TEST_F(FilterOnSimulatedCamera, RunsFramesAtTheChosenSizeAndOneStillPerTrigger) {
    Com<IPin> preview;
    ASSERT_EQ(filter_->FindPin(L"Preview", &preview), S_OK);
    Com<IAMStreamConfig> config;
    ASSERT_EQ(preview->QueryInterface(IID_IAMStreamConfig, config.Out()), S_OK);
    int count = 0, size = 0;
    ASSERT_EQ(config->GetNumberOfCapabilities(&count, &size), S_OK);
    ASSERT_EQ(count, 2);
    // GetStreamCaps allocates both the structure and its format block, and the caller frees them.
    // The image size must be read before that, and the format block freed before the structure
    // that points to it.
    AM_MEDIA_TYPE* small = nullptr;
    VIDEO_STREAM_CONFIG_CAPS caps{};
    ASSERT_EQ(config->GetStreamCaps(1, &small, reinterpret_cast<BYTE*>(&caps)), S_OK);
    EXPECT_EQ(caps.InputSize.cx, 640);
    // The size is chosen before Chain connects the pin, so that the connection is negotiated with
    // it.
    ASSERT_EQ(config->SetFormat(small), S_OK);
    const long imageBytes =
        reinterpret_cast<VIDEOINFOHEADER*>(small->pbFormat)->bmiHeader.biSizeImage;
    CoTaskMemFree(small->pbFormat);
    CoTaskMemFree(small);
    // Three bytes per pixel give 921600 bytes. A row is 1920 bytes, already a multiple of four, so
    // no padding is added.
    EXPECT_EQ(imageBytes, 640 * 480 * 3);

    SampleCounter& frames = frames_;
    SampleCounter& stills = stills_;
    Chain(0, L"Preview", frames);
    Chain(1, L"~Still", stills);
    AM_MEDIA_TYPE agreed{};
    ASSERT_EQ(preview->ConnectionMediaType(&agreed), S_OK);
    // The format block may be read as a VIDEOINFOHEADER only for this format type. Here the
    // structure is the test's own, so just the block is freed.
    ASSERT_TRUE(agreed.formattype == FORMAT_VideoInfo);
    EXPECT_EQ(reinterpret_cast<VIDEOINFOHEADER*>(agreed.pbFormat)->bmiHeader.biWidth, 640);
    CoTaskMemFree(agreed.pbFormat);

    ASSERT_TRUE(SUCCEEDED(control_->Run()));
    ASSERT_TRUE(Reaches(State_Running));
    ASSERT_TRUE(WaitFor([&] { return frames.samples.load() >= 5; })) << frames.samples.load();
    EXPECT_EQ(frames.lastLength.load(), imageBytes) << "frames of the negotiated size";

    // The field corrections reach the streaming camera through the filter.
    EXPECT_EQ(cam_->FfcOnce(), S_OK);
    int32_t status = -1;
    EXPECT_EQ(cam_->get_Ffc(&status), S_OK);
    EXPECT_EQ(cam_->get_RealTime(&status), S_OK);
    EXPECT_EQ(cam_->DfcImport(L"C:\\no\\such\\dark.dat"), E_INVALIDARG) << "no such file";

    Com<IAMVideoControl> video;
    ASSERT_EQ(filter_->QueryInterface(IID_IAMVideoControl, video.Out()), S_OK);
    Com<IPin> still;
    ASSERT_EQ(filter_->FindPin(L"~Still", &still), S_OK);
    // At least five preview frames have passed by now, so a still sent without a trigger would
    // have had time to show.
    EXPECT_EQ(stills.samples.load(), 0) << "no still without a trigger";
    ASSERT_EQ(video->SetMode(still.p, VideoControlFlag_Trigger), S_OK);
    ASSERT_TRUE(WaitFor([&] { return stills.samples.load() == 1; }));
    ASSERT_EQ(video->SetMode(still.p, VideoControlFlag_Trigger), S_OK);
    ASSERT_TRUE(WaitFor([&] { return stills.samples.load() == 2; }));
    // Waiting for at least three more frames proves that the preview continues, and also gives a
    // surplus still time to arrive before the count is checked again.
    const int framesBefore = frames.samples.load();
    ASSERT_TRUE(WaitFor([&] { return frames.samples.load() > framesBefore + 2; }))
        << "the preview goes on after the stills";
    EXPECT_EQ(stills.samples.load(), 2) << "one still per trigger";

    ASSERT_TRUE(SUCCEEDED(control_->Pause()));
    ASSERT_TRUE(Reaches(State_Paused));
    ASSERT_TRUE(SUCCEEDED(control_->Run()));
    ASSERT_TRUE(Reaches(State_Running));
    // The baseline is taken after the graph runs again, so frames from before the pause don't
    // count.
    const int framesResumed = frames.samples.load();
    ASSERT_TRUE(WaitFor([&] { return frames.samples.load() > framesResumed + 2; }));
    ASSERT_TRUE(SUCCEEDED(control_->Stop()));
    ASSERT_TRUE(Reaches(State_Stopped));
    // Read only once the stopped state is reached; any frame delivered during the next 100 ms
    // would change the count.
    const int afterStop = frames.samples.load();
    Sleep(100);
    EXPECT_EQ(frames.samples.load(), afterStop) << "no frame after the stop";
}

TEST_F(FilterOnSimulatedCamera, StandardControlsWriteTheCamera) {
    Com<IAMVideoProcAmp> procAmp;
    ASSERT_EQ(filter_->QueryInterface(IID_IAMVideoProcAmp, procAmp.Out()), S_OK);
    // Set through the standard interface and read back through the camera's own, then through the
    // standard one, so both directions are covered.
    ASSERT_EQ(procAmp->Set(VideoProcAmp_Brightness, 20, VideoProcAmp_Flags_Manual), S_OK);
    int32_t brightness = 0;
    ASSERT_EQ(cam_->get_Brightness(&brightness), S_OK);
    EXPECT_EQ(brightness, 20);
    long value = 0, flags = 0;
    ASSERT_EQ(procAmp->Get(VideoProcAmp_Brightness, &value, &flags), S_OK);
    EXPECT_EQ(value, 20);

    // Through a pin: the same camera. Exponent -6 is 2^-6 s.
    Com<IPin> preview;
    ASSERT_EQ(filter_->FindPin(L"Preview", &preview), S_OK);
    Com<IAMCameraControl> control;
    ASSERT_EQ(preview->QueryInterface(IID_IAMCameraControl, control.Out()), S_OK);
    ASSERT_EQ(control->Set(CameraControl_Exposure, -6, CameraControl_Flags_Manual), S_OK);
    uint32_t time = 0;
    ASSERT_EQ(cam_->get_ExpoTime(&time), S_OK);
    // 2^-6 s is 1/64 s, or 0.015625 s, which the camera reports as 15625 microseconds. Reading the
    // control back must turn that into -6 again.
    EXPECT_EQ(time, 15625u);
    int32_t autoExposure = -1;
    ASSERT_EQ(cam_->get_AutoExpoEnable(&autoExposure), S_OK);
    // Setting the exposure with the manual flag also switches the camera's automatic exposure off.
    EXPECT_EQ(autoExposure, 0);
    ASSERT_EQ(control->Get(CameraControl_Exposure, &value, &flags), S_OK);
    EXPECT_EQ(value, -6);
    EXPECT_EQ(flags, CameraControl_Flags_Manual);

    // The field-correction operations answer as the idle camera does.
    int32_t status = -1;
    // No graph was built in this test, so the camera isn't streaming and the calls below meet it
    // idle.
    EXPECT_EQ(cam_->get_Ffc(&status), S_OK);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(cam_->get_Ffc(nullptr), E_POINTER);
    EXPECT_EQ(cam_->FfcOnce(), E_UNEXPECTED) << "a one-shot capture needs the stream";
    EXPECT_EQ(cam_->put_Dfc(1), E_UNEXPECTED) << "no dark field captured";
}

}  // namespace
