// The capture filter in a real filter graph under Wine, on a scripted
// camera: the preview pin runs frames at the size a stream-format request
// chose, the still pin delivers one still per trigger, the graph pauses and
// stops without hanging, and a host sets brightness and exposure through the
// standard interfaces.
#include <dshow.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "dshow/fakes/stub_camera.h"
#include "dshow/filter/win32/capture_pins.h"

namespace {

using namespace vandrel;
using namespace vandrel::dshow;

// Builds the capture filter on a scripted camera, puts it into a system filter graph and connects
// its pins to null renderers, which take samples and discard them. The opener hands the one
// FrameCamera to the holders, the filter reaches it through them, and the filter's streaming calls
// pullax and pullaxstill while the test thread works the COM interfaces. Tests then read the
// camera's counters and stored settings to see what got through. References must balance: teardown
// expects no filter object left and exactly one close of the camera.
const CLSID kNullRenderer = {
    0xC1F400A4, 0x3F08, 0x11D3, {0x9F, 0x0B, 0x00, 0x60, 0x08, 0x03, 0x9E, 0x37}};

// Two resolutions, one of them a still size, frames every 5 ms.
class FrameCamera final : public test::StubCamera {
  public:
    // Adds no reference, as the camera is a plain member of its opener and is not freed by
    // counting. Interfaces other than these two are refused, and the last graph test relies on
    // that for presets. The casts matter because each base has its own address within the object.
    HRESULT QueryInterface(const Iid& iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid == kIidIStillImage) *out = static_cast<IStillImage*>(this);
        if (iid == kIidIInternal) *out = static_cast<IInternal*>(this);
        return *out ? S_OK : E_NOINTERFACE;
    }
    HRESULT get_ResolutionNumber() override { return 2; }
    // Either output may be null, which lets callers ask for one dimension. Index 0 is 64 x 48 and
    // index 1 is 32 x 24.
    HRESULT get_Resolution(uint32_t index, uint32_t* w, uint32_t* h) override {
        if (index > 1) return E_INVALIDARG;
        if (w) *w = index == 0 ? 64 : 32;
        if (h) *h = index == 0 ? 48 : 24;
        return S_OK;
    }
    HRESULT get_eSize(uint32_t* index) override {
        *index = eSize;
        return S_OK;
    }
    // Stores the index unchecked; one above 1 shows up later as E_INVALIDARG from get_Resolution.
    HRESULT put_eSize(uint32_t index) override {
        eSize = index;
        return S_OK;
    }
    // The region is always the whole picture of the current size, so a size change reaches pullax
    // through here.
    HRESULT get_Roi(uint32_t* x, uint32_t* y, uint32_t* w, uint32_t* h) override {
        if (x) *x = 0;
        if (y) *y = 0;
        return get_Resolution(eSize, w, h);
    }
    HRESULT get_StillResolutionNumber() override { return 1; }
    HRESULT get_StillResolution(uint32_t index, uint32_t* w, uint32_t* h) override {
        return index == 0 ? get_Resolution(0, w, h) : E_INVALIDARG;
    }
    HRESULT get_eStillSize(uint32_t* index) override {
        *index = 0;
        return S_OK;
    }
    HRESULT put_eStillSize(uint32_t) override { return S_OK; }
    HRESULT get_StillSize(uint32_t* w, uint32_t* h) override { return get_Resolution(0, w, h); }
    HRESULT get_MaxFrameRate(uint32_t) override { return 30; }
    HRESULT get_MonoMode() override { return 1; }
    HRESULT get_MaxBitDepth() override { return 12; }
    HRESULT get_BitDepth(int32_t* high) override {
        *high = bitDepth;
        return S_OK;
    }
    HRESULT put_BitDepth(int32_t high) override {
        bitDepth = high;
        return S_OK;
    }
    HRESULT put_VignetEnable(int32_t) override { return S_OK; }
    HRESULT put_Brightness(int32_t value) override {
        brightness = value;
        return S_OK;
    }
    HRESULT put_ExpoTime(uint32_t time) override {
        exposure = time;
        return S_OK;
    }
    HRESULT put_AutoExpoEnable(int32_t on) override {
        autoExposure = on;
        return S_OK;
    }
    HRESULT start(const StreamCallbacks&) override {
        ++starts;
        return S_OK;
    }
    HRESULT stop() override {
        ++stops;
        return S_OK;
    }
    void Close() override { ++closes; }
    HRESULT pullax(void* buffer, uint32_t length, void* cancel, uint64_t* timestamp) override {
        // A frame every 5 ms, unless a command cuts the wait short.
        if (::WaitForSingleObject(cancel, 5) == WAIT_OBJECT_0) return 1;
        uint32_t w = 0, h = 0;
        get_Roi(nullptr, nullptr, &w, &h);
        // Rows are 24-bit pixels padded to 4 bytes: 32 pixels give 96 bytes, times 24 rows is
        // 2304. A buffer sized for a smaller picture fails here before the memset.
        if (length < ((w * 3 + 3) & ~3u) * h) return E_FAIL;
        std::memset(buffer, frames & 0xFF, length);
        // Stamps advance by 33333 per frame, about 30 frames a second in microseconds, whatever
        // the real 5 ms pace: frame 2 gets 67666.
        if (timestamp) *timestamp = 1000 + 33333ull * frames;
        ++frames;
        lastWidth = w;
        return 0;
    }
    HRESULT pullaxstill(void* buffer, uint32_t length, void*) override {
        // Returns at once without waiting for anything, so the still count equals the number of
        // calls, and a pin that pulls without a trigger is noticed.
        std::memset(buffer, 0x5A, length);
        ++stills;
        return 0;
    }

    uint32_t eSize = 0;
    int32_t bitDepth = 0, brightness = 0, autoExposure = 1;
    uint32_t exposure = 0;
    // Atomic because the filter's streaming changes them while the test thread polls.
    std::atomic<int> starts{0}, stops{0}, closes{0}, frames{0}, stills{0};
    std::atomic<uint32_t> lastWidth{0};
};

class OneCamera final : public CameraSource {
  public:
    std::vector<CameraEntry> Enumerate() override {
        return {CameraEntry{L"Frame Cam", L"fc-1", L"Frame Model"}};
    }
};

// Owns the camera by value, so the pointer it returns must not be deleted. Close passes on to the
// camera, which makes its count the number of times the holders really closed it.
class FrameCameraOpener final : public CameraOpener {
  public:
    ICam* Open(const win::WideString&) override {
        ++opens;
        return &camera;
    }
    void Close(ICam& c) override { c.Close(); }
    FrameCamera camera;
    int opens = 0;
};

win::WideString NoRegisteredId(const GUID&) {
    return {};
}

// Releases its pointer at the end of the scope. Copies would share one reference and release it
// twice, so keep it as a local and do not copy it.
template <class T>
struct Com {
    T* p = nullptr;
    ~Com() {
        if (p) p->Release();
    }
    // Hands out the address for an output parameter without releasing what is held, so use it on
    // an empty Com.
    T** operator&() { return &p; }
    T* operator->() const { return p; }
};

// The caller owns the returned reference, which FindPin added. Null means there is no such pin.
IPin* PinNamed(IBaseFilter* filter, const wchar_t* name) {
    IPin* pin = nullptr;
    return SUCCEEDED(filter->FindPin(name, &pin)) ? pin : nullptr;
}

// Takes the first pin listed, which is enough for a null renderer with its single input.
IPin* InputOf(IBaseFilter* filter) {
    Com<IEnumPins> pins;
    if (FAILED(filter->EnumPins(&pins))) return nullptr;
    IPin* pin = nullptr;
    return pins->Next(1, &pin, nullptr) == S_OK ? pin : nullptr;
}

// Waits up to 2000 x 10 ms, about 20 s. The condition is evaluated once more for the result, so it
// must stay true once it has become true.
template <typename Condition>
bool WaitFor(Condition condition) {
    for (int i = 0; i < 2000 && !condition(); ++i) Sleep(10);
    return condition();
}

class CaptureGraph : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
        ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IGraphBuilder, reinterpret_cast<void**>(&graph_)),
                  S_OK);
        // The loop variable is a reference to the array slot, so the created renderer is stored in
        // the fixture for TearDown to release.
        for (IBaseFilter*& renderer : renderers_) {
            ASSERT_EQ(CoCreateInstance(kNullRenderer, nullptr, CLSCTX_INPROC_SERVER,
                                       IID_IBaseFilter, reinterpret_cast<void**>(&renderer)),
                      S_OK);
            ASSERT_EQ(graph_->AddFilter(renderer, nullptr), S_OK);
        }
        // Starts as a failure, so the check below passes only if the constructor reports success.
        HRESULT hr = E_FAIL;
        filter_ = new CCamera({cameras_, holders_, &NoRegisteredId}, -1, 0, nullptr, &hr);
        ASSERT_EQ(hr, S_OK);
        // A new filter starts without a reference. Holding one across AddFilter keeps a passing
        // AddRef and Release inside that call from deleting it. Afterwards filter_ is a plain
        // pointer, valid as long as the graph lives.
        filter_->NonDelegatingAddRef();
        ASSERT_EQ(graph_->AddFilter(filter_, L"Capture"), S_OK);
        filter_->NonDelegatingRelease();  // the graph holds it now
    }
    void TearDown() override {
        // Null checks are needed because gtest runs TearDown even when SetUp failed halfway.
        for (IBaseFilter* renderer : renderers_)
            if (renderer) renderer->Release();
        // The graph goes before the two checks: its release drops the filter, and only then can
        // the object count be 0 and the camera closed.
        if (graph_) graph_->Release();
        EXPECT_EQ(CUnknown::ObjectCount(), 0) << "an object outlived the graph";
        EXPECT_EQ(opener_.camera.closes.load(), 1) << "the last filter closes the camera once";
        CoUninitialize();
    }
    void Connect(const wchar_t* pinName, IBaseFilter* renderer) {
        Com<IPin> in;
        in.p = InputOf(renderer);
        Com<IPin> out;
        out.p = PinNamed(filter_, pinName);
        ASSERT_TRUE(in.p && out.p);
        // A direct connection puts no converter in between, so the two pins must agree on a type
        // by themselves.
        ASSERT_EQ(graph_->ConnectDirect(out.p, in.p, nullptr), S_OK);
    }

    // The holders refer to the opener and so are declared after it. All three outlive the filter,
    // which TearDown destroys first.
    OneCamera cameras_;
    FrameCameraOpener opener_;
    CameraHolders holders_{opener_};
    IGraphBuilder* graph_ = nullptr;
    IBaseFilter* renderers_[2] = {nullptr, nullptr};
    CCamera* filter_ = nullptr;
};

TEST_F(CaptureGraph, RunsFramesAtTheChosenSizeAndOneStillPerTrigger) {
    Com<IPin> preview;
    preview.p = PinNamed(filter_, L"Preview");
    ASSERT_TRUE(preview.p);
    Com<IAMStreamConfig> config;
    ASSERT_EQ(preview->QueryInterface(IID_IAMStreamConfig, reinterpret_cast<void**>(&config)),
              S_OK);
    int count = 0, size = 0;
    ASSERT_EQ(config->GetNumberOfCapabilities(&count, &size), S_OK);
    // One capability for each of the camera's two resolutions.
    EXPECT_EQ(count, 2);
    EXPECT_EQ(size, 128);
    AM_MEDIA_TYPE* small = nullptr;
    VIDEO_STREAM_CONFIG_CAPS caps{};
    ASSERT_EQ(config->GetStreamCaps(1, &small, reinterpret_cast<BYTE*>(&caps)), S_OK);
    // In units of 100 ns: 10,000,000 / 30 frames a second gives 333333.
    EXPECT_EQ(caps.MinFrameInterval, 333333);
    // Index 1 is 32 x 24. The format is set before connecting, so that the negotiation below
    // settles on it; the agreed width of 32 proves it.
    ASSERT_EQ(config->SetFormat(small), S_OK);
    DeleteMediaTypeCopy(small);

    Connect(L"Preview", renderers_[0]);
    Connect(L"~Still", renderers_[1]);
    AM_MEDIA_TYPE agreed{};
    ASSERT_EQ(preview->ConnectionMediaType(&agreed), S_OK);
    ASSERT_TRUE(agreed.formattype == FORMAT_VideoInfo);
    EXPECT_EQ(reinterpret_cast<VIDEOINFOHEADER*>(agreed.pbFormat)->bmiHeader.biWidth, 32);
    // ConnectionMediaType allocates the format block, which the caller must free; the structure
    // itself is on the stack.
    FreeMediaTypeContents(agreed);

    Com<IMediaControl> control;
    ASSERT_EQ(graph_->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control)), S_OK);
    // Run may return S_FALSE while the graph is still changing state, so any success code is
    // accepted.
    ASSERT_TRUE(SUCCEEDED(control->Run()));
    ASSERT_TRUE(WaitFor([&] { return opener_.camera.frames.load() >= 10; }));
    EXPECT_EQ(opener_.camera.lastWidth.load(), 32u);
    EXPECT_EQ(opener_.camera.starts.load(), 1) << "two pins, one camera start";

    Com<IAMVideoControl> video;
    ASSERT_EQ(filter_->QueryInterface(IID_IAMVideoControl, reinterpret_cast<void**>(&video)), S_OK);
    long flags = 0;
    ASSERT_EQ(video->GetCaps(nullptr, &flags), S_OK);
    EXPECT_EQ(flags, VideoControlFlag_Trigger);
    Com<IPin> still;
    still.p = PinNamed(filter_, L"~Still");
    // The trigger belongs to the still pin; the same request on the preview pin is refused.
    EXPECT_EQ(video->SetMode(preview.p, VideoControlFlag_Trigger), E_FAIL);
    ASSERT_EQ(video->SetMode(still.p, VideoControlFlag_Trigger), S_OK);
    // Waiting for the first still before triggering again ties each still to its own trigger.
    ASSERT_TRUE(WaitFor([&] { return opener_.camera.stills.load() == 1; }));
    ASSERT_EQ(video->SetMode(still.p, VideoControlFlag_Trigger), S_OK);
    ASSERT_TRUE(WaitFor([&] { return opener_.camera.stills.load() == 2; }));
    // Gives a surplus still time to appear, which the wait above would not notice.
    Sleep(50);
    EXPECT_EQ(opener_.camera.stills.load(), 2) << "one still per trigger";

    // The bit depth changes with the pins held still, and comes back.
    Com<::IUnknown> cam;
    ASSERT_EQ(filter_->QueryInterface(reinterpret_cast<const GUID&>(kIidICam),
                                      reinterpret_cast<void**>(&cam)),
              S_OK);
    auto* filterCam = reinterpret_cast<FilterCam<CCamera, ::IUnknown>*>(cam.p);
    EXPECT_EQ(filterCam->put_BitDepth(1), S_OK);
    EXPECT_EQ(opener_.camera.bitDepth, 1);
    // The count is taken after the change, so at least four more frames prove that the preview is
    // streaming again.
    const int beforeMore = opener_.camera.frames.load();
    ASSERT_TRUE(WaitFor([&] { return opener_.camera.frames.load() > beforeMore + 3; }));

    ASSERT_TRUE(SUCCEEDED(control->Pause()));
    ASSERT_TRUE(SUCCEEDED(control->Stop()));
    EXPECT_EQ(opener_.camera.stops.load(), 1);
    const int afterStop = opener_.camera.frames.load();
    // 50 ms is room for about ten pulls at the camera's pace, so a stream still running would
    // raise the count.
    Sleep(50);
    EXPECT_EQ(opener_.camera.frames.load(), afterStop) << "no pull after the stop";
    // Pins can be disconnected only while the filter is stopped, so this follows Stop.
    preview->Disconnect();
    still->Disconnect();
}

TEST_F(CaptureGraph, AHostSetsBrightnessAndExposure) {
    Com<IAMVideoProcAmp> procAmp;
    ASSERT_EQ(filter_->QueryInterface(IID_IAMVideoProcAmp, reinterpret_cast<void**>(&procAmp)),
              S_OK);
    EXPECT_EQ(procAmp->Set(VideoProcAmp_Brightness, 20, VideoProcAmp_Flags_Manual), S_OK);
    EXPECT_EQ(opener_.camera.brightness, 20);
    long min = 0, max = 0, step = 0, def = 0, caps = 0;
    ASSERT_EQ(procAmp->GetRange(VideoProcAmp_Brightness, &min, &max, &step, &def, &caps), S_OK);
    EXPECT_EQ(min, -128);
    EXPECT_EQ(max, 128);
    // 0x80070490 is the Win32 not-found error as an HRESULT, given for a property the filter does
    // not offer.
    EXPECT_EQ(procAmp->GetRange(VideoProcAmp_Sharpness, &min, &max, &step, &def, &caps),
              static_cast<HRESULT>(0x80070490u));

    // Through a pin: the same camera.
    Com<IPin> preview;
    preview.p = PinNamed(filter_, L"Preview");
    Com<IAMCameraControl> control;
    ASSERT_EQ(preview->QueryInterface(IID_IAMCameraControl, reinterpret_cast<void**>(&control)),
              S_OK);
    // Exposure here is a power of two in seconds: 2 to the -6 is 1/64 s, or 15625 microseconds.
    // The manual flag also turns off auto exposure, which the camera starts with.
    EXPECT_EQ(control->Set(CameraControl_Exposure, -6, CameraControl_Flags_Manual), S_OK);
    EXPECT_EQ(opener_.camera.exposure, 15625u);
    EXPECT_EQ(opener_.camera.autoExposure, 0);
    EXPECT_EQ(control->Set(CameraControl_Focus, 1, 0), static_cast<HRESULT>(0x80070490u));

    // The kernel-streaming forms reach the same camera.
    Com<IVideoProcAmp> ksProcAmp;
    ASSERT_EQ(preview->QueryInterface(kIidIVideoProcAmp, reinterpret_cast<void**>(&ksProcAmp)),
              S_OK);
    EXPECT_EQ(ksProcAmp->put_Brightness(-30, VideoProcAmp_Flags_Manual), S_OK);
    EXPECT_EQ(opener_.camera.brightness, -30);
    long value = 0, flags = 0;
    EXPECT_EQ(ksProcAmp->get_DigitalMultiplier(&value, &flags), static_cast<HRESULT>(0x80070490u));
    Com<ICameraControl> ksControl;
    ASSERT_EQ(filter_->QueryInterface(kIidICameraControl, reinterpret_cast<void**>(&ksControl)),
              S_OK);
    // The relative form takes no power of two; 12345 reaches the camera unchanged.
    EXPECT_EQ(ksControl->put_ExposureRelative(12345, CameraControl_Flags_Manual), S_OK);
    EXPECT_EQ(opener_.camera.exposure, 12345u);
    // 2 to the 0 is one second, or 1000000 microseconds. The auto flag turns auto exposure on, and
    // the value is still written.
    EXPECT_EQ(ksControl->put_Exposure(0, CameraControl_Flags_Auto), S_OK);
    EXPECT_EQ(opener_.camera.exposure, 1000000u);
    EXPECT_EQ(opener_.camera.autoExposure, 1);
    EXPECT_EQ(ksControl->get_Zoom(&value, &flags), static_cast<HRESULT>(0x80070490u));
    EXPECT_EQ(ksControl->put_PrivacyMode(1, 0), static_cast<HRESULT>(0x80070490u));

    Com<IAMFilterMiscFlags> misc;
    ASSERT_EQ(filter_->QueryInterface(IID_IAMFilterMiscFlags, reinterpret_cast<void**>(&misc)),
              S_OK);
    EXPECT_EQ(misc->GetMiscFlags(), static_cast<ULONG>(AM_FILTER_MISC_FLAGS_IS_SOURCE));
}

TEST_F(CaptureGraph, TheCamerasOtherInterfacesOnTheFilterAndItsPins) {
    Com<IPin> still;
    still.p = PinNamed(filter_, L"~Still");
    ::IUnknown* holders[] = {static_cast<IBaseFilter*>(filter_), still.p};
    for (::IUnknown* object : holders) {
        void* face = nullptr;
        ASSERT_EQ(object->QueryInterface(AsGuid(kIidIStillImage), &face), S_OK);
        auto* stillImage = static_cast<IStillImage*>(face);
        EXPECT_EQ(stillImage->get_StillResolutionNumber(), 1);
        // Its unknown is its object's: back to the pin or the filter.
        ::IUnknown* back = nullptr;
        // COM identity: asking any interface of an object for IUnknown must give the same pointer,
        // so a helper object behind the interface must not answer with itself.
        ASSERT_EQ(stillImage->QueryInterface(kIidIUnknown, reinterpret_cast<void**>(&back)), S_OK);
        ::IUnknown* identity = nullptr;
        object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
        EXPECT_EQ(back, identity);
        // Each successful query added a reference. One missed release would keep the filter alive
        // and fail the object count in TearDown.
        back->Release();
        identity->Release();
        stillImage->Release();

        ASSERT_EQ(object->QueryInterface(AsGuid(kIidISerialNumber), &face), S_OK);
        auto* serial = static_cast<ISerialNumber*>(face);
        char name[64] = {};
        // The name comes from the enumerated entry, as the camera itself refuses ISerialNumber.
        ASSERT_EQ(serial->get_ModelName(name), S_OK);
        EXPECT_STREQ(name, "Frame Model");
        serial->Release();

        ASSERT_EQ(object->QueryInterface(AsGuid(kIidIPreset), &face), S_OK);
        auto* preset = static_cast<IPreset*>(face);
        // The interface is handed out although the camera has none behind it; the call is what
        // fails.
        EXPECT_EQ(preset->LoadPreset(0), E_UNEXPECTED) << "the camera has no presets";
        preset->Release();
    }
}

TEST(CaptureFilter, NoCameraMeansNoFilter) {
    class NoCameras final : public CameraSource {
      public:
        std::vector<CameraEntry> Enumerate() override { return {}; }
    } none;
    FrameCameraOpener opener;
    CameraHolders holders(opener);
    // Starts as success, so the error below must have been written by the constructor.
    HRESULT hr = S_OK;
    auto* filter = new CCamera({none, holders, &NoRegisteredId}, -1, 0, nullptr, &hr);
    // 0x800701B1 wraps Win32 error 433, no such device.
    EXPECT_EQ(hr, static_cast<HRESULT>(0x800701B1u));
    EXPECT_EQ(filter->GetPinCount(), 0);
    // Deleted directly, since no graph or caller ever took a reference. It must go before the
    // holders and the camera source it was built on.
    delete filter;
    EXPECT_EQ(opener.opens, 0);
}

}  // namespace
