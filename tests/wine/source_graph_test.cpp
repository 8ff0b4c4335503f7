// The DirectShow layer in a real filter graph under Wine: a trivial source
// filter built on CSource and CSourceStream connects to the system's null
// renderer, runs, delivers samples through the agreed allocator, and stops
// with its streaming thread gone; a pin with no type the renderer takes
// cannot connect.
#include <dshow.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstring>

#include "dshow/base/win32/class_factory.h"
#include "dshow/base/win32/source_filter.h"

namespace {

using vandrel::dshow::CMediaType;
using vandrel::dshow::CSource;
using vandrel::dshow::CSourceStream;
using vandrel::dshow::CUnknown;

// CLSID_NullRenderer.
const CLSID kNullRenderer = {
    0xC1F400A4, 0x3F08, 0x11D3, {0x9F, 0x0B, 0x00, 0x60, 0x08, 0x03, 0x9E, 0x37}};
// The test source's own class.
const CLSID kTestSource = {
    0x5D3B7E20, 0x1C44, 0x4A51, {0x9E, 0x61, 0x27, 0x0C, 0x4F, 0x8A, 0x33, 0x10}};

// A row is 64 * 3 = 192 bytes, already a multiple of four, so the bitmap needs no row padding and
// a frame is 192 * 48 = 9216 bytes. A width whose rows need padding would make kFrameBytes too
// small.
constexpr LONG kWidth = 64;
constexpr LONG kHeight = 48;
constexpr LONG kFrameBytes = kWidth * 3 * kHeight;
// In units of 100 ns: about 33.3 ms a frame, or 30 frames a second.
constexpr REFERENCE_TIME kFrameTime = 333333;

// An output pin with one media type and frames of a single repeated byte. FillBuffer runs on the
// streaming thread while the test reads Filled() from its own, which is why the counter is atomic.
class PatternPin final : public CSourceStream {
  public:
    PatternPin(CSource& filter, bool offersVideo)
        : CSourceStream(filter, L"Preview"), offersVideo_(offersVideo) {}

    HRESULT GetMediaType(int position, CMediaType* type) override {
        // VFW_S_NO_MORE_ITEMS is a success code, so a caller has to compare with S_OK; SUCCEEDED
        // would take an unfilled type for a real one.
        if (position != 0) return VFW_S_NO_MORE_ITEMS;
        // Without video just the major type changes; subtype and format block stay those of the
        // RGB24 frame. A refusal therefore rests on the major type alone.
        type->majortype = offersVideo_ ? MEDIATYPE_Video : MEDIATYPE_Midi;
        type->subtype = MEDIASUBTYPE_RGB24;
        type->formattype = FORMAT_VideoInfo;
        type->bFixedSizeSamples = TRUE;
        type->lSampleSize = kFrameBytes;
        auto* info =
            reinterpret_cast<VIDEOINFOHEADER*>(type->AllocFormatBuffer(sizeof(VIDEOINFOHEADER)));
        if (!info) return E_OUTOFMEMORY;
        info->AvgTimePerFrame = kFrameTime;
        info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info->bmiHeader.biWidth = kWidth;
        // A positive height means a bottom-up bitmap, the usual order for RGB in DirectShow.
        info->bmiHeader.biHeight = kHeight;
        info->bmiHeader.biPlanes = 1;
        info->bmiHeader.biBitCount = 24;
        info->bmiHeader.biCompression = BI_RGB;
        info->bmiHeader.biSizeImage = kFrameBytes;
        return S_OK;
    }
    // Builds the pin's one type anew and compares the whole of it, so a proposal that differs in
    // some detail is turned down too. S_FALSE is not a failure code; callers have to look for
    // S_OK.
    HRESULT CheckMediaType(const CMediaType& type) override {
        CMediaType mine;
        GetMediaType(0, &mine);
        return mine == type ? S_OK : S_FALSE;
    }
    // Replaces the count and size that came in with the request; alignment and prefix go through
    // as they arrived. The allocator may settle on other values than it was asked for, so the size
    // it reports back decides, not the return code alone.
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override {
        request->cBuffers = 2;
        request->cbBuffer = kFrameBytes;
        ALLOCATOR_PROPERTIES actual{};
        const HRESULT hr = allocator->SetProperties(request, &actual);
        if (FAILED(hr)) return hr;
        return actual.cbBuffer >= kFrameBytes ? S_OK : E_FAIL;
    }
    HRESULT FillBuffer(IMediaSample* sample) override {
        BYTE* data = nullptr;
        // The size is checked before the memset, which writes a full 9216 bytes whatever the
        // buffer holds.
        if (FAILED(sample->GetPointer(&data)) || sample->GetSize() < kFrameBytes) return E_FAIL;
        // fetch_add returns the count before the increment, so the first frame is number 0 and
        // filled with 0; frame 256 wraps round to 0 again.
        const LONG n = filled_.fetch_add(1);
        std::memset(data, n & 0xFF, kFrameBytes);
        sample->SetActualDataLength(kFrameBytes);
        // Times follow from the frame number: frame 3 runs from 999999 to 1333332. The counter is
        // not reset between runs, so a second run goes on with later times instead of starting at
        // zero.
        REFERENCE_TIME start = n * kFrameTime, stop = start + kFrameTime;
        sample->SetTime(&start, &stop);
        sample->SetSyncPoint(TRUE);
        return S_OK;
    }
    LONG Filled() const { return filled_.load(); }

  private:
    const bool offersVideo_;
    std::atomic<LONG> filled_{0};
};

// Creates its pin in the constructor and keeps a plain pointer for the test's use. Pin() is valid
// just as long as the filter is, which in these tests means as long as the graph holds it.
class PatternSource final : public CSource {
  public:
    PatternSource(IUnknown* outer, bool offersVideo) : CSource(outer, kTestSource) {
        pin_ = new PatternPin(*this, offersVideo);
    }
    PatternPin& Pin() { return *pin_; }

  private:
    PatternPin* pin_;  // owned by CSource
};

// Holds one COM reference and releases it at the end of the scope. The address operator hands out
// the raw slot without releasing what is in it, so it may be used on an empty holder once. A copy
// would release the same reference twice.
template <class T>
struct Com {
    T* p = nullptr;
    ~Com() {
        if (p) p->Release();
    }
    T** operator&() { return &p; }
    T* operator->() const { return p; }
};

// Returns the first pin of the wanted direction with the reference that Next gave it, so the
// caller has to release it. Pins passed over are released here; null means that there was none or
// that the filter could not list its pins.
IPin* FirstPin(IBaseFilter* filter, PIN_DIRECTION direction) {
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

class SourceGraph : public testing::Test {
  protected:
    void SetUp() override {
        // CoInitializeEx answers S_FALSE when the thread is already initialised, hence SUCCEEDED
        // and not a comparison with S_OK.
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
        ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IGraphBuilder, reinterpret_cast<void**>(&graph_)),
                  S_OK);
        ASSERT_EQ(CoCreateInstance(kNullRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                   reinterpret_cast<void**>(&renderer_)),
                  S_OK);
        ASSERT_EQ(graph_->AddFilter(renderer_, L"Null renderer"), S_OK);
    }
    // The order counts: the interfaces go before CoUninitialize, and the graph goes before the
    // object count is read, because the graph holds the source. A test that forgets to release a
    // pin or a factory shows up here as a count above zero.
    void TearDown() override {
        if (renderer_) renderer_->Release();
        if (graph_) graph_->Release();
        EXPECT_EQ(CUnknown::ObjectCount(), 0) << "an object of the layer outlived the graph";
        CoUninitialize();
    }
    // A source made as its class factory makes it, added to the graph.
    PatternSource* AddSource(bool offersVideo) {
        auto* source = new PatternSource(nullptr, offersVideo);
        // Holds a reference across AddFilter, so that a graph which takes and drops references
        // along the way cannot destroy the source halfway. The pointer returned below is borrowed
        // from the graph and must not be released by the test.
        source->NonDelegatingAddRef();
        EXPECT_EQ(graph_->AddFilter(source, L"Pattern"), S_OK);
        source->NonDelegatingRelease();  // the graph holds it now
        return source;
    }

    IGraphBuilder* graph_ = nullptr;
    IBaseFilter* renderer_ = nullptr;
};

TEST_F(SourceGraph, DeliversSamplesToANullRendererAndStops) {
    PatternSource* source = AddSource(true);
    IPin* out = FirstPin(source, PINDIR_OUTPUT);
    IPin* in = FirstPin(renderer_, PINDIR_INPUT);
    ASSERT_TRUE(out && in);
    // ConnectDirect joins exactly these two pins. An ordinary Connect on the graph could put other
    // filters between them and hide a type the pins do not agree on.
    ASSERT_EQ(graph_->ConnectDirect(out, in, nullptr), S_OK);
    AM_MEDIA_TYPE agreed{};
    ASSERT_EQ(out->ConnectionMediaType(&agreed), S_OK);
    EXPECT_TRUE(agreed.subtype == MEDIASUBTYPE_RGB24);
    // ConnectionMediaType hands out a copy with a format block of its own, which the caller has to
    // free.
    vandrel::dshow::FreeMediaTypeContents(agreed);

    Com<IMediaControl> control;
    ASSERT_EQ(graph_->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control)), S_OK);
    // Run may answer S_FALSE while the graph is still changing state, which is no failure.
    ASSERT_TRUE(SUCCEEDED(control->Run()));
    // Two buffers: a tenth fill means the renderer took and gave back many.
    for (int i = 0; i < 2000 && source->Pin().Filled() < 10; ++i) Sleep(10);
    EXPECT_GE(source->Pin().Filled(), 10);
    ASSERT_TRUE(SUCCEEDED(control->Stop()));
    // The count is taken after Stop has returned and again 50 ms later. A frame lasts about 33 ms,
    // so a thread still running at the frame rate would have added at least one by then.
    const LONG afterStop = source->Pin().Filled();
    Sleep(50);
    EXPECT_EQ(source->Pin().Filled(), afterStop) << "the thread delivers after the stop";

    // Stopped, the pin disconnects and the graph can run again.
    ASSERT_TRUE(SUCCEEDED(control->Run()));
    // The counter goes on from the first run, so the second is measured against afterStop. The
    // loop gives up after 2000 sleeps of 10 ms, about 20 seconds.
    for (int i = 0; i < 2000 && source->Pin().Filled() < afterStop + 3; ++i) Sleep(10);
    EXPECT_GE(source->Pin().Filled(), afterStop + 3);
    ASSERT_TRUE(SUCCEEDED(control->Stop()));
    EXPECT_EQ(out->Disconnect(), S_OK);
    // A second call finds nothing to undo and says so with S_FALSE. A pin drops just its own half
    // of a connection, so the renderer's pin is disconnected separately below.
    EXPECT_EQ(out->Disconnect(), S_FALSE);
    in->Disconnect();
    out->Release();
    in->Release();
}

TEST_F(SourceGraph, APinWithoutAnAcceptedTypeStaysUnconnected) {
    PatternSource* source = AddSource(false);
    IPin* out = FirstPin(source, PINDIR_OUTPUT);
    ASSERT_TRUE(out);
    // The null renderer would take anything, but the caller asks for video
    // and the pin offers none: no type is agreed.
    IPin* in = FirstPin(renderer_, PINDIR_INPUT);
    AM_MEDIA_TYPE video{};
    video.majortype = MEDIATYPE_Video;
    video.subtype = MEDIASUBTYPE_RGB24;
    // Which failure code comes back is left open; what matters is that the connection is not made,
    // which the next check asks of the pin itself.
    EXPECT_NE(out->Connect(in, &video), S_OK);
    IPin* connected = nullptr;
    EXPECT_EQ(out->ConnectedTo(&connected), VFW_E_NOT_CONNECTED);
    in->Release();
    out->Release();
}

// The class factory over a template table: aggregation only through
// IUnknown, an unknown class refused, and a made filter's class id.
CUnknown* MakeSource(IUnknown* outer, HRESULT* hr) {
    *hr = S_OK;
    return new PatternSource(outer, true);
}
// One row ties the class id to MakeSource. The class id and name come from this table, so the
// factory needs to know nothing else about the filter.
const vandrel::dshow::CFactoryTemplate kTemplates[] = {
    {L"Pattern", &kTestSource, &MakeSource, nullptr}};

TEST_F(SourceGraph, ClassFactoryMakesTheTemplatesObjects) {
    Com<IClassFactory> factory;
    ASSERT_EQ(vandrel::dshow::ServeClassObject(kTemplates, 1, kTestSource, IID_IClassFactory,
                                               reinterpret_cast<void**>(&factory)),
              S_OK);
    void* none = nullptr;
    // The null renderer is a real class of the system but has no row in the table, so the lookup
    // has to fail here and not fall through to COM.
    EXPECT_EQ(
        vandrel::dshow::ServeClassObject(kTemplates, 1, kNullRenderer, IID_IClassFactory, &none),
        CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(vandrel::dshow::ServerCanUnloadNow(), S_FALSE) << "a factory is alive";
    // Declared after the factory, so it is released first; both are gone when the body ends,
    // before TearDown counts the objects.
    Com<IBaseFilter> filter;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&filter)),
              S_OK);
    CLSID clsid{};
    EXPECT_EQ(filter->GetClassID(&clsid), S_OK);
    EXPECT_TRUE(clsid == kTestSource);
    // With an outer object the one interface that may be asked for is IUnknown, because the outer
    // object needs the inner one's own IUnknown to control its life. Asking for IBaseFilter is
    // refused before anything is handed out.
    EXPECT_EQ(factory->CreateInstance(graph_, IID_IBaseFilter, &none), E_NOINTERFACE);
}

}  // namespace
