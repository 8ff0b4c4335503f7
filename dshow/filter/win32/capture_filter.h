#pragma once
// CCamera, the capture filter of one camera: it opens its camera (or shares
// the one another filter of the process opened), offers a preview pin and,
// when the camera has still resolutions, a still pin, and re-exposes the
// camera's interface, the proc-amp and camera-control interfaces and the
// still trigger to hosts and pages.
#if defined(_WIN32)
#include <memory>
#include <string>

#include "dshow/base/win32/source_filter.h"
#include "dshow/filter/camera_holders.h"
#include "dshow/filter/camera_starter.h"
#include "dshow/filter/filter_cam.h"
#include "dshow/filter/page_lists.h"
#include "dshow/filter/win32/com_face_owner.h"
#include "dshow/filter/win32/control_faces.h"
#include "dshow/filter/win32/filter_interfaces.h"
#include "dshow/filter/win32/vidcap_faces.h"
#include "dshow/server/camera_source.h"
#include "win/events.h"

namespace vandrel::dshow {

template <PinKind kKind>
class CapturePin;
using CPushPinXvl = CapturePin<PinKind::kPreview>;
using CStillPinXvl = CapturePin<PinKind::kStill>;

// What a filter needs from its module: the cameras, how to open one, the
// shared holders, the camera id registered for a per-camera class.
struct FilterServices {
    CameraSource& cameras;
    CameraHolders& holders;
    win::WideString (*registeredId)(const GUID& clsid);
};

void SetLenientHost(bool lenient);

class CCamera final : public CSource,
                      public FilterCam<CCamera, ::IUnknown>,
                      public IAdvanced,
                      public ISpecifyPropertyPages,
                      public IAMFilterMiscFlags,
                      public IAMVideoControl,
                      public VideoProcAmpFace<CCamera>,
                      public CameraControlFace<CCamera>,
                      public KsProcAmpFace<CCamera>,
                      public KsCameraControlFace<CCamera>,
                      private StreamPauser {
  public:
    // `slot`: -1 the generic filter (then `cameraIndex`, when below 128,
    // picks the camera), else the per-camera filter of that slot. `*hr`
    // takes the failure of the open; the creator then destroys the object.
    CCamera(FilterServices services, int slot, int cameraIndex, ::IUnknown* outer, HRESULT* hr);
    ~CCamera() override;

    VANDREL_DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** out) override;

    HRESULT STDMETHODCALLTYPE GetState(DWORD timeoutMs, FILTER_STATE* state) override;
    // IAdvanced
    HRESULT STDMETHODCALLTYPE get_CameraTimestamp(int* value) override;
    HRESULT STDMETHODCALLTYPE put_CameraTimestamp(int value) override;
    // ISpecifyPropertyPages
    HRESULT STDMETHODCALLTYPE GetPages(CAUUID* pages) override;
    // IAMFilterMiscFlags
    ULONG STDMETHODCALLTYPE GetMiscFlags() override;
    // IAMVideoControl
    HRESULT STDMETHODCALLTYPE GetCaps(IPin* pin, long* flags) override;
    HRESULT STDMETHODCALLTYPE SetMode(IPin* pin, long mode) override;
    HRESULT STDMETHODCALLTYPE GetMode(IPin* pin, long* mode) override;
    HRESULT STDMETHODCALLTYPE GetCurrentActualFrameRate(IPin* pin, LONGLONG* rate) override;
    HRESULT STDMETHODCALLTYPE GetMaxAvailableFrameRate(IPin* pin, long index, SIZE dimensions,
                                                       LONGLONG* rate) override;
    HRESULT STDMETHODCALLTYPE GetFrameRateList(IPin* pin, long index, SIZE dimensions, long* count,
                                               LONGLONG** rates) override;
    // The still trigger: one still on the still pin.
    HRESULT TriggerStill(IPin* pin);

    // ---- For the camera interface, the faces and the pins ----
    ICam* FilterCamera() { return holder_ ? holder_->camera : nullptr; }
    ICam* FaceCamera() { return FilterCamera(); }
    StreamPauser& FilterPauser() { return *this; }
    bool PreviewConnected();
    CameraHolder* Holder() { return holder_.get(); }
    CameraStarter& Starter() { return starter_; }
    SampleClock& Clock() { return clock_; }
    const int32_t& CameraTimestamp() const { return cameraTimestamp_; }
    win::Handle StillTrigger() const { return stillTrigger_.get(); }
    bool HasStillPin() const { return stillPin_ != nullptr; }
    win::WideView ModelName() const { return modelName_; }

  private:
    HRESULT OpenCameraAndCreatePins(int cameraIndex);
    bool PauseStreams() override;
    void ResumeStreams() override;

    FilterServices services_;
    const int slot_;
    const bool tempTintMode_;
    CPushPinXvl* previewPin_ = nullptr;  // owned by CSource
    CStillPinXvl* stillPin_ = nullptr;   // owned by CSource, or none
    int32_t cameraTimestamp_;
    CameraStarter starter_;
    SampleClock clock_;
    win::EventHolder stillTrigger_;
    win::WideString cameraId_;
    win::WideString modelName_;
    std::shared_ptr<CameraHolder> holder_;
    ComFaceOwner<CCamera> faceOwner_{*this};
    SecondaryFaces faces_{faceOwner_, &AnsiText};
};

}  // namespace vandrel::dshow
#endif
