/*
 * Opens one camera for a DirectShow source filter and links it to its pins. The constructor picks
 * a camera from the enumerated list, takes a shared holder for it and creates the pins; the later
 * calls reach the camera through that holder. Interface queries are answered with the matching
 * base of this object before they fall back to CSource. Stills are requested through an event that
 * the still pin's thread waits on, while pausing and resuming go as commands to the pins' worker
 * threads. On destruction those threads must stop before the holder is given back.
 */
#if defined(_WIN32)
#include "dshow/filter/win32/capture_filter.h"

#include <objbase.h>
#include <vfwmsgs.h>

#include <atomic>

#include "dshow/filter/camera_faces.h"
#include "dshow/filter/page_lists.h"
#include "dshow/filter/win32/capture_pins.h"
#include "dshow/server/filter_guids.h"
#include "dshow/server/filter_templates.h"
#include "dshow/server/server_settings.h"
#include "win/win32/win32_services.h"

namespace vandrel::dshow {
namespace {

// Returned when no camera is listed, and when the wanted one is not found or cannot be had without
// a more specific failure code.
constexpr HRESULT kDeviceNotConnected = static_cast<HRESULT>(0x800701B1u);
constexpr DWORD kPauseAnswerMs = 5000;
constexpr long kVideoControlTrigger = 8;  // VideoControlFlag_Trigger
constexpr int kIndexLimit = 128;

// One flag for the whole process, shared by all filter instances; atomic because setter and
// readers may be on different threads.
std::atomic<bool> g_lenientHost{false};

GUID FilterClsid(int slot) {
    return slot < 0 ? AsGuid(kGenericFilterClsid) : AsGuid(CameraFilterClsid(uint8_t(slot)));
}

// A null module handle asks for the host's executable, not for this module. A path that does not
// fit returns a length equal to MAX_PATH, so it is treated like a failure and gives an empty
// string rather than a cut-off path.
win::WideString HostPath() {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    return length == 0 || length >= MAX_PATH ? win::WideString() : win::WideString(path, length);
}

}  // namespace

void SetLenientHost(bool lenient) {
    g_lenientHost = lenient;
}

bool ProcessIsLenientHost() {
    return g_lenientHost.load();
}

// tempTintMode_ is read from the registry once and stays fixed for the filter's life; it must be
// set before the open below, which hands it to the holder. `*hr` is overwritten on success too.
CCamera::CCamera(FilterServices services, int slot, int cameraIndex, ::IUnknown* outer, HRESULT* hr)
    : CSource(outer, FilterClsid(slot)),
      services_(services),
      slot_(slot),
      tempTintMode_(!ReadAwbRgb(win::Win32Registry())),
      cameraTimestamp_(DefaultCameraTimestamp(HostPath())),
      stillTrigger_(win::Win32Events(), false, false) {
    const HRESULT opened = OpenCameraAndCreatePins(cameraIndex);
    if (hr) *hr = opened;
}

CCamera::~CCamera() {
    // The pins' threads end before the camera may close.
    if (previewPin_) previewPin_->Inactive();
    if (stillPin_) stillPin_->Inactive();
    // holder_ is null when the open failed before a camera was shared; then there is nothing to
    // give back.
    if (holder_) services_.holders.Release(cameraId_, holder_);
}

HRESULT CCamera::OpenCameraAndCreatePins(int cameraIndex) {
    HRESULT hr = S_OK;
    const std::vector<CameraEntry> cameras = services_.cameras.Enumerate();
    if (cameras.empty()) return kDeviceNotConnected;
    int chosen = -1;
    if (slot_ < 0) {
        // A negative index or one of 128 and more falls back to the first camera, but a plausible
        // index past the list is refused. With 3 cameras, 1 picks the second, 200 becomes 0, and 5
        // ends as -1, not connected.
        chosen = cameraIndex >= 0 && cameraIndex < kIndexLimit ? cameraIndex : 0;
        if (chosen >= static_cast<int>(cameras.size())) chosen = -1;
    } else {
        const win::WideString id = services_.registeredId(FilterClsid(slot_));
        // The first camera with the registered id wins. An empty id matches nothing, so an
        // unregistered slot cannot pick up a camera by accident.
        for (size_t i = 0; i < cameras.size() && chosen < 0; ++i)
            if (!id.empty() && cameras[i].id == id) chosen = static_cast<int>(i);
    }
    if (chosen >= 0) {
        cameraId_ = cameras[chosen].id;
        if (cameras[chosen].modelName) modelName_ = cameras[chosen].modelName;
        holder_ = services_.holders.Share(cameraId_, tempTintMode_, &hr);
    }
    // Null covers both cases: no camera was chosen, or Share gave no camera. A failure code from
    // Share takes precedence over the general one.
    ICam* camera = FilterCamera();
    if (!camera) return FAILED(hr) ? hr : kDeviceNotConnected;
    camera->put_VignetEnable(0);
    previewPin_ = new (std::nothrow) CPushPinXvl(*this);
    // The still pin depends on the camera reporting a still resolution, so its absence is no
    // error; it counts as out of memory only when it was wanted.
    IStillImage* still = StillImageOf(camera);
    const bool stills = still && still->get_StillResolutionNumber() >= 1;
    if (stills) stillPin_ = new (std::nothrow) CStillPinXvl(*this);
    if (!previewPin_ || (stills && !stillPin_)) return E_OUTOFMEMORY;
    return hr;
}

// Each cast picks the base whose vtable belongs to the asked interface; handing out plain `this`
// would give callers the wrong one.
HRESULT CCamera::NonDelegatingQueryInterface(REFIID riid, void** out) {
    if (!out) return E_POINTER;
    if (riid == AsGuid(kIidICam))
        return GetInterface(static_cast<FilterCam<CCamera, ::IUnknown>*>(this), out);
    if (SecondaryFace(faces_, riid, out) == S_OK) return S_OK;
    if (riid == IID_ISpecifyPropertyPages)
        return GetInterface(static_cast<ISpecifyPropertyPages*>(this), out);
    if (riid == IID_IAMFilterMiscFlags)
        return GetInterface(static_cast<IAMFilterMiscFlags*>(this), out);
    if (riid == IID_IAMVideoControl) return GetInterface(static_cast<IAMVideoControl*>(this), out);
    if (riid == IID_IAMVideoProcAmp) return GetInterface(static_cast<IAMVideoProcAmp*>(this), out);
    if (riid == IID_IAMCameraControl)
        return GetInterface(static_cast<IAMCameraControl*>(this), out);
    if (riid == kIidIVideoProcAmp) return GetInterface(static_cast<IVideoProcAmp*>(this), out);
    if (riid == kIidICameraControl) return GetInterface(static_cast<ICameraControl*>(this), out);
    if (riid == kIidIAdvanced) return GetInterface(static_cast<IAdvanced*>(this), out);
    return CSource::NonDelegatingQueryInterface(riid, out);
}

// Answers at once, whatever the timeout. A live source has no frame to cue while paused, and
// VFW_S_CANT_CUE tells the graph not to wait for one.
HRESULT CCamera::GetState(DWORD, FILTER_STATE* state) {
    if (!state) return E_POINTER;
    *state = state_;
    return state_ == State_Paused ? VFW_S_CANT_CUE : S_OK;
}

HRESULT CCamera::get_CameraTimestamp(int* value) {
    if (!value) return E_POINTER;
    *value = cameraTimestamp_;
    return S_OK;
}

// Not range-checked: FillBuffer takes any nonzero value as on. It looks at the value for each
// frame, so a change also affects a running preview.
HRESULT CCamera::put_CameraTimestamp(int value) {
    cameraTimestamp_ = value;
    return S_OK;
}

HRESULT CCamera::GetPages(CAUUID* pages) {
    if (!pages) return E_POINTER;
    ICam* camera = FilterCamera();
    if (!camera) return E_UNEXPECTED;
    const std::vector<const char*> classes = FilterPageClasses(*camera, tempTintMode_);
    // Sized for all the names, though names without a class id are skipped below: 5 names with 1
    // unknown leave 4 entries and cElems 4. By COM convention the caller frees the list with
    // CoTaskMemFree.
    auto* list = static_cast<GUID*>(::CoTaskMemAlloc(classes.size() * sizeof(GUID)));
    if (!list) return E_OUTOFMEMORY;
    ULONG count = 0;
    for (const char* name : classes)
        if (const win::Guid* clsid = PageClsid(name)) list[count++] = AsGuid(*clsid);
    pages->cElems = count;
    pages->pElems = list;
    return S_OK;
}

ULONG CCamera::GetMiscFlags() {
    return AM_FILTER_MISC_FLAGS_IS_SOURCE;
}

// The pin is not looked at: the flags tell what the filter as a whole can do, so both pins get the
// same answer.
HRESULT CCamera::GetCaps(IPin*, long* flags) {
    if (!flags) return E_POINTER;
    *flags = 0;
    IStillImage* still = StillImageOf(FilterCamera());
    if (still && still->get_StillResolutionNumber() >= 1) *flags = kVideoControlTrigger;
    return S_OK;
}

HRESULT CCamera::SetMode(IPin* pin, long mode) {
    // Other bits are accepted and ignored: mode 4 does nothing and succeeds, mode 12 contains the
    // 8 and triggers.
    if (!(mode & kVideoControlTrigger)) return S_OK;
    return TriggerStill(pin);
}

HRESULT CCamera::TriggerStill(IPin* pin) {
    if (!FilterCamera()) return E_UNEXPECTED;
    IPin* still = stillPin_ ? static_cast<IPin*>(stillPin_) : nullptr;
    if (pin != still) return E_FAIL;
    // Success means the still was requested, not taken; the still pin's thread does the capture
    // once the event wakes it.
    win::Win32Events().Set(stillTrigger_.get());
    return S_OK;
}

// The trigger is a one-time action and SetMode stores nothing, so there is no mode to report.
HRESULT CCamera::GetMode(IPin*, long* mode) {
    if (!mode) return E_POINTER;
    *mode = 0;
    return S_OK;
}

HRESULT CCamera::GetCurrentActualFrameRate(IPin*, LONGLONG*) {
    return E_NOTIMPL;
}

HRESULT CCamera::GetMaxAvailableFrameRate(IPin*, long, SIZE, LONGLONG*) {
    return E_NOTIMPL;
}

HRESULT CCamera::GetFrameRateList(IPin*, long, SIZE, long*, LONGLONG**) {
    return E_NOTIMPL;
}

bool CCamera::PreviewConnected() {
    return previewPin_ && previewPin_->IsConnected();
}

// Pauses preview first, then still, and reports true only if each running pin answered in time.
// Pins without a thread are skipped. With both running, the waits can add up to 10 seconds.
bool CCamera::PauseStreams() {
    CSourceStream* pins[] = {previewPin_, stillPin_};
    bool paused[] = {false, false};
    for (int i = 0; i < 2; ++i) {
        if (!pins[i] || !pins[i]->StreamThreadExists()) continue;
        int32_t reply = 0;
        if (!pins[i]->Channel().CallWorkerFor(WorkerCommand::kPause, kPauseAnswerMs, &reply)) {
            // The pins already paused go on; nothing changes.
            for (int j = 0; j < i; ++j)
                if (paused[j]) pins[j]->Channel().CallWorker(WorkerCommand::kRun);
            return false;
        }
        paused[i] = true;
    }
    return true;
}

// Keeps no record of who was paused: each pin with a running thread is told to run.
void CCamera::ResumeStreams() {
    for (CSourceStream* pin :
         {static_cast<CSourceStream*>(previewPin_), static_cast<CSourceStream*>(stillPin_)})
        if (pin && pin->StreamThreadExists()) pin->Channel().CallWorker(WorkerCommand::kRun);
}

}  // namespace vandrel::dshow
#endif
