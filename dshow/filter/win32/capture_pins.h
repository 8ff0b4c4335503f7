#pragma once
// The capture filter's output pins, one class per kind (preview and still,
// siblings of one template): RGB24 in the camera's resolutions negotiated
// with the downstream pin, a streaming thread that pulls frames straight
// into the samples, the pin category and the stream-format interface, and
// the camera's interface and controls as the filter has them.
#if defined(_WIN32)
#include <strmif.h>

#include "dshow/filter/pin_loops.h"
#include "dshow/filter/pin_negotiation.h"
#include "dshow/filter/win32/capture_filter.h"

namespace vandrel::dshow {

template <PinKind kKind>
class CapturePin final : public CSourceStream,
                         public IAMStreamConfig,
                         public IKsPropertySet,
                         public ISpecifyPropertyPages,
                         public FilterCam<CapturePin<kKind>, ::IUnknown>,
                         public VideoProcAmpFace<CapturePin<kKind>>,
                         public CameraControlFace<CapturePin<kKind>>,
                         public KsProcAmpFace<CapturePin<kKind>>,
                         public KsCameraControlFace<CapturePin<kKind>>,
                         private PinSamples {
  public:
    explicit CapturePin(CCamera& filter);

    VANDREL_DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** out) override;

    // Negotiation
    HRESULT CheckMediaType(const CMediaType& type) override;
    HRESULT SetMediaType(const CMediaType& type) override;
    HRESULT GetMediaType(int position, CMediaType* type) override;
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
    // IAMStreamConfig
    HRESULT STDMETHODCALLTYPE SetFormat(AM_MEDIA_TYPE* type) override;
    HRESULT STDMETHODCALLTYPE GetFormat(AM_MEDIA_TYPE** type) override;
    HRESULT STDMETHODCALLTYPE GetNumberOfCapabilities(int* count, int* size) override;
    HRESULT STDMETHODCALLTYPE GetStreamCaps(int index, AM_MEDIA_TYPE** type, BYTE* caps) override;
    // IKsPropertySet
    HRESULT STDMETHODCALLTYPE Set(REFGUID set, DWORD id, void* instance, DWORD instanceBytes,
                                  void* data, DWORD dataBytes) override;
    HRESULT STDMETHODCALLTYPE Get(REFGUID set, DWORD id, void* instance, DWORD instanceBytes,
                                  void* data, DWORD dataBytes, DWORD* returned) override;
    HRESULT STDMETHODCALLTYPE QuerySupported(REFGUID set, DWORD id, DWORD* support) override;
    // ISpecifyPropertyPages
    HRESULT STDMETHODCALLTYPE GetPages(CAUUID* pages) override;
    // One pass of the streaming loop's work on a given sample.
    HRESULT FillBuffer(IMediaSample* sample) override;

    // ---- For the camera interface and the faces ----
    ICam* FilterCamera() { return filter().FilterCamera(); }
    ICam* FaceCamera() { return FilterCamera(); }
    StreamPauser& FilterPauser() { return filter().FilterPauser(); }
    bool PreviewConnected() { return filter().PreviewConnected(); }
    win::WideView ModelName() { return filter().ModelName(); }

  protected:
    int32_t OnThreadCreate() override;
    int32_t OnThreadDestroy() override;
    int32_t DoBufferProcessingLoop() override;

  private:
    CCamera& filter() { return static_cast<CCamera&>(filter_); }
    HRESULT BuildMediaType(int index, bool currentSizeForm, CMediaType* type);
    // PinSamples
    bool GetBuffer(void** data, uint32_t* length) override;
    HRESULT DeliverSample(const SampleTimes* times) override;
    void ReleaseSample() override;
    void EndStream() override;
    void NotifyAbort(HRESULT hr) override;
    uint32_t TickCount() override;
    void Sleep1ms() override;

    IMediaSample* held_ = nullptr;  // the loop's sample, on the streaming thread only
    ComFaceOwner<CapturePin> faceOwner_{*this};
    SecondaryFaces faces_{faceOwner_, &AnsiText};
};

}  // namespace vandrel::dshow
#endif
