/*
 * Implements the preview and still pins as one template, with the pin kind choosing between them.
 * During negotiation, resolutions of the camera become RGB24 media types, and types proposed by
 * the other side are validated and checked for size before the base class stores them. Once
 * streaming, the worker thread starts the camera through the filter's shared starter, runs the
 * loop for its kind and stops the camera at the end. The loop is given this pin, which keeps the
 * sample in progress in held_ from GetBuffer until it is delivered or released. FillBuffer is a
 * separate route that fills a sample supplied by its caller.
 */
#if defined(_WIN32)
#include "dshow/filter/win32/capture_pins.h"

#include <evcode.h>
#include <vfwmsgs.h>

#include <cstring>

#include "dshow/filter/camera_faces.h"
#include "dshow/filter/page_lists.h"
#include "dshow/server/filter_guids.h"
#include "win/win32/win32_services.h"

namespace vandrel::dshow {
namespace {

// AMPROPSETID_Pin; PIN_CATEGORY_STILL (the capture category is the server's).
constexpr GUID kPropSetPin{
    0x9B00F101, 0x1567, 0x11D1, {0xB3, 0xF1, 0x00, 0xAA, 0x00, 0x37, 0x61, 0xC5}};
constexpr GUID kPinCategoryStill{
    0xFB6C428A, 0x0353, 0x11D1, {0x90, 0x5F, 0x00, 0x00, 0xC0, 0xCC, 0x16, 0xBA}};
// Two different refusals: this one for an unknown property set, the next for an unknown property
// within the known set.
constexpr HRESULT kPropSetUnsupported = static_cast<HRESULT>(0x80070492u);
constexpr HRESULT kPropIdUnsupported = static_cast<HRESULT>(0x80070490u);
constexpr DWORD kPinCategoryProperty = 0;  // AMPROPERTY_PIN_CATEGORY
constexpr DWORD kSupportGet = 1;           // KSPROPERTY_SUPPORT_GET

// Relies on both GUID structs having the same layout. The result refers to the argument itself and
// must not outlive it.
const win::Guid& AsWinGuid(const GUID& guid) {
    return reinterpret_cast<const win::Guid&>(guid);
}

// The view borrows the format block without copying it, so it holds only while the media type
// lives and keeps that block.
VideoTypeView ViewOf(const AM_MEDIA_TYPE& type) {
    return {AsWinGuid(type.majortype),       AsWinGuid(type.subtype), AsWinGuid(type.formattype),
            type.bFixedSizeSamples != FALSE, type.pbFormat,           type.cbFormat};
}

// The checks of a type handed in, and its bitmap header.
HRESULT CheckedBitmap(const AM_MEDIA_TYPE* type, BitmapFields* bitmap) {
    // Checked here because ViewOf dereferences the type before ValidateVideoType could see a null.
    if (!type) return E_POINTER;
    const VideoTypeView view = ViewOf(*type);
    const HRESULT hr = ValidateVideoType(&view);
    // `*bitmap` is written on S_OK alone; callers must not use it after any other result.
    if (hr == S_OK) *bitmap = ReadBitmapFields(view);
    return hr;
}

}  // namespace

// The leading tilde is the DirectShow convention for a pin that the graph should not render
// automatically, so a host that renders the filter does not get a second window for stills.
template <PinKind kKind>
CapturePin<kKind>::CapturePin(CCamera& filter)
    : CSourceStream(filter, kKind == PinKind::kPreview ? L"Preview" : L"~Still") {}

// The pin answers for the camera and control interfaces itself, so a host that holds just a pin
// can reach them. Its property pages are its own, not the filter's.
template <PinKind kKind>
HRESULT CapturePin<kKind>::NonDelegatingQueryInterface(REFIID riid, void** out) {
    if (!out) return E_POINTER;
    if (riid == IID_IAMStreamConfig) return GetInterface(static_cast<IAMStreamConfig*>(this), out);
    if (riid == IID_IKsPropertySet) return GetInterface(static_cast<IKsPropertySet*>(this), out);
    if (riid == IID_ISpecifyPropertyPages)
        return GetInterface(static_cast<ISpecifyPropertyPages*>(this), out);
    if (riid == AsGuid(kIidICam))
        return GetInterface(static_cast<FilterCam<CapturePin, ::IUnknown>*>(this), out);
    if (SecondaryFace(faces_, riid, out) == S_OK) return S_OK;
    if (riid == IID_IAMVideoProcAmp) return GetInterface(static_cast<IAMVideoProcAmp*>(this), out);
    if (riid == IID_IAMCameraControl)
        return GetInterface(static_cast<IAMCameraControl*>(this), out);
    if (riid == kIidIVideoProcAmp) return GetInterface(static_cast<IVideoProcAmp*>(this), out);
    if (riid == kIidICameraControl) return GetInterface(static_cast<ICameraControl*>(this), out);
    return CSourceStream::NonDelegatingQueryInterface(riid, out);
}

// ---- Negotiation ----

template <PinKind kKind>
HRESULT CapturePin<kKind>::BuildMediaType(int index, bool currentSizeForm, CMediaType* type) {
    if (!type) return E_POINTER;
    std::lock_guard<std::recursive_mutex> hold(lock_);
    Resolution resolution;
    const HRESULT hr = ResolutionAt(FilterCamera(), index, currentSizeForm, &resolution);
    // Passed on unchanged, success codes included, so callers must compare with S_OK: a mere
    // SUCCEEDED test could take an unfilled type for a good one.
    if (hr != S_OK) return hr;
    BYTE* block = type->AllocFormatBuffer(kVideoInfoBytes);
    if (!block) return E_OUTOFMEMORY;
    FillVideoInfo(block, resolution.width, resolution.height, resolution.fps);
    type->majortype = AsGuid(kMediaTypeVideo);
    type->subtype = AsGuid(kMediaSubtypeRgb24);
    type->formattype = AsGuid(kFormatVideoInfo);
    type->bFixedSizeSamples = TRUE;
    type->bTemporalCompression = FALSE;
    // Read back from the block just filled, so this must follow the format block, the GUIDs and
    // the fixed-size flag: ReadBitmapFields expects a type that would pass validation.
    type->lSampleSize = ReadBitmapFields(ViewOf(*type)).sizeImage;
    return S_OK;
}

template <PinKind kKind>
HRESULT CapturePin<kKind>::GetMediaType(int position, CMediaType* type) {
    if (!type) return E_POINTER;
    TypeChoice choice;
    // Turns the enumerator's position into a resolution index and a form of the type. Codes other
    // than S_OK go back to the enumerator as they are.
    const HRESULT hr =
        ChooseTypePosition(kKind, FilterCamera(), filter().Holder(), position, &choice);
    if (hr != S_OK) return hr;
    return BuildMediaType(choice.index, choice.currentSizeForm, type);
}

template <PinKind kKind>
HRESULT CapturePin<kKind>::CheckMediaType(const CMediaType& type) {
    BitmapFields bitmap;
    // The layout is checked before the size, because the header fields mean nothing until the
    // block is known to hold them.
    const HRESULT hr = CheckedBitmap(&type, &bitmap);
    if (hr != S_OK) return hr;
    return CheckVideoSize(kKind, FilterCamera(), bitmap);
}

template <PinKind kKind>
HRESULT CapturePin<kKind>::SetMediaType(const CMediaType& type) {
    BitmapFields bitmap;
    HRESULT hr = CheckedBitmap(&type, &bitmap);
    if (hr != S_OK) return hr;
    // Stands in when the filter has no holder, since AcceptConnectionSize takes a reference and
    // not a pointer.
    const CameraHolder none;
    const CameraHolder* holder = filter().Holder();
    hr = AcceptConnectionSize(kKind, FilterCamera(), holder ? *holder : none, bitmap);
    if (hr != S_OK) return hr;
    // Stored last, so a type refused above leaves the pin's current media type as it was.
    return CSourceStream::SetMediaType(type);
}

template <PinKind kKind>
HRESULT CapturePin<kKind>::DecideBufferSize(IMemAllocator* allocator,
                                            ALLOCATOR_PROPERTIES* request) {
    if (!allocator || !request) return E_POINTER;
    std::lock_guard<std::recursive_mutex> hold(lock_);
    const VideoTypeView view = ViewOf(CurrentMediaType());
    // Stays all zero when the current type does not validate; DecideBuffers then sees a size of 0
    // by 0 and decides what that means.
    BitmapFields connected;
    if (ValidateVideoType(&view) == S_OK) connected = ReadBitmapFields(view);
    // The buffer count starts from what the other side asked for, the byte size from 0. Alignment
    // and prefix in `request` reach the allocator unchanged.
    BufferRequest asked{request->cBuffers, 0};
    HRESULT hr = DecideBuffers(kKind, FilterCamera() != nullptr, connected, &asked);
    if (hr != S_OK) return hr;
    request->cBuffers = asked.buffers;
    request->cbBuffer = asked.bytes;
    ALLOCATOR_PROPERTIES actual{};
    hr = allocator->SetProperties(request, &actual);
    if (FAILED(hr)) return hr;
    // An allocator may succeed and still grant less than requested, so what it really gave is
    // compared with what was asked.
    return CheckGrantedBuffers(asked, {actual.cBuffers, actual.cbBuffer});
}

// ---- IAMStreamConfig ----

template <PinKind kKind>
HRESULT CapturePin<kKind>::SetFormat(AM_MEDIA_TYPE* type) {
    BitmapFields bitmap;
    const HRESULT hr = CheckedBitmap(type, &bitmap);
    if (hr != S_OK) return hr;
    // The connection and stopped states go along so that SetStreamFormat can decide whether the
    // size may change now.
    return SetStreamFormat(kKind, FilterCamera(), filter().Holder(), bitmap,
                           {IsConnected(), filter_.IsStopped()});
}

template <PinKind kKind>
HRESULT CapturePin<kKind>::GetFormat(AM_MEDIA_TYPE** type) {
    if (!type) return E_POINTER;
    int index = 0;
    HRESULT hr = CurrentTypePosition(kKind, FilterCamera(), &index);
    if (hr != S_OK) return hr;
    CMediaType built;
    hr = BuildMediaType(index, kKind == PinKind::kPreview, &built);
    // A success code other than S_OK also means that no type was built; it becomes a failure so
    // that the caller does not read an unset pointer.
    if (hr != S_OK) return FAILED(hr) ? hr : E_INVALIDARG;
    *type = CreateMediaTypeCopy(built);
    // The copy belongs to the caller, who frees it; `built` releases its own format block on
    // return.
    return *type ? S_OK : E_OUTOFMEMORY;
}

template <PinKind kKind>
HRESULT CapturePin<kKind>::GetNumberOfCapabilities(int* count, int* size) {
    ICam* camera = FilterCamera();
    // Without a camera the outputs stay untouched. Either pointer may be null when the caller
    // wants just one of the values.
    if (!camera) return S_FALSE;
    if (count) *count = camera->get_ResolutionNumber();
    if (size) *size = kStreamCapsBytes;
    return S_OK;
}

template <PinKind kKind>
HRESULT CapturePin<kKind>::GetStreamCaps(int index, AM_MEDIA_TYPE** type, BYTE* caps) {
    if (index < 0) return E_INVALIDARG;
    ICam* camera = FilterCamera();
    // Uses the same count as GetNumberOfCapabilities: with 3 resolutions, 0 to 2 are valid, 3
    // gives S_FALSE and -1 was already E_INVALIDARG.
    if (!camera || index >= camera->get_ResolutionNumber()) return S_FALSE;
    CMediaType built;
    HRESULT hr = BuildMediaType(index, false, &built);
    if (hr != S_OK) return FAILED(hr) ? hr : S_FALSE;
    if (!built.pbFormat) return E_UNEXPECTED;
    if (type) {
        *type = CreateMediaTypeCopy(built);
        if (!*type) return E_OUTOFMEMORY;
    }
    if (caps) {
        Resolution resolution;
        // Same index and form as given to BuildMediaType above, so the capability record describes
        // the same entry as the type.
        ResolutionAt(camera, index, false, &resolution);
        // For 640 by 480 RGB24 the image is 921,600 bytes, so the bit rates come to 7,372,800 and
        // 184,320,000; at 30 fps the shortest frame interval is 333,333 units of 100 ns.
        FillStreamCaps(caps, resolution.width, resolution.height,
                       ReadBitmapFields(ViewOf(built)).sizeImage, resolution.fps);
    }
    return S_OK;
}

// ---- IKsPropertySet: the pin category ----

template <PinKind kKind>
HRESULT CapturePin<kKind>::Set(REFGUID, DWORD, void*, DWORD, void*, DWORD) {
    // The category follows from the pin kind and cannot be changed, which is why QuerySupported
    // offers reading alone.
    return E_NOTIMPL;
}

template <PinKind kKind>
HRESULT CapturePin<kKind>::Get(REFGUID set, DWORD id, void*, DWORD, void* data, DWORD dataBytes,
                               DWORD* returned) {
    if (set != kPropSetPin) return kPropSetUnsupported;
    if (id != kPinCategoryProperty) return kPropIdUnsupported;
    if (!data && !returned) return E_POINTER;
    // Set before the buffer is looked at, so a caller can pass null data to learn the size, 16
    // bytes. A buffer of 8 bytes fails below, but the needed size has been reported by then.
    if (returned) *returned = sizeof(GUID);
    if (!data) return S_OK;
    if (dataBytes < sizeof(GUID)) return E_UNEXPECTED;
    *static_cast<GUID*>(data) =
        kKind == PinKind::kPreview ? AsGuid(kPinCategoryCapture) : kPinCategoryStill;
    return S_OK;
}

template <PinKind kKind>
HRESULT CapturePin<kKind>::QuerySupported(REFGUID set, DWORD id, DWORD* support) {
    if (set != kPropSetPin) return kPropSetUnsupported;
    if (id != kPinCategoryProperty) return kPropIdUnsupported;
    if (support) *support = kSupportGet;
    return S_OK;
}

// ---- ISpecifyPropertyPages: the resolution page ----

template <PinKind kKind>
HRESULT CapturePin<kKind>::GetPages(CAUUID* pages) {
    if (!pages) return E_POINTER;
    ICam* camera = FilterCamera();
    if (!camera) return kKind == PinKind::kPreview ? E_UNEXPECTED : E_FAIL;
    const HRESULT count = camera->get_ResolutionNumber();
    // The count arrives in an HRESULT, so a failure code is negative and this one test catches
    // both a failed call and a camera without resolutions.
    if (count <= 0) return E_FAIL;
    IStillImage* still = StillImageOf(camera);
    const bool stills = still && still->get_StillResolutionNumber() > 0;
    const win::Guid* page = PageClsid(ResolutionPageClass(kKind, count, stills));
    // Cleared before the lookup and the allocation, so the early returns below leave a valid empty
    // list.
    pages->cElems = 0;
    pages->pElems = nullptr;
    if (!page) return S_OK;  // a count without a page offers none
    pages->pElems = static_cast<GUID*>(::CoTaskMemAlloc(sizeof(GUID)));
    if (!pages->pElems) return E_OUTOFMEMORY;
    pages->pElems[0] = AsGuid(*page);
    pages->cElems = 1;
    return S_OK;
}

// ---- Streaming ----

template <PinKind kKind>
int32_t CapturePin<kKind>::OnThreadCreate() {
    // Both pins go through the filter's one starter and one clock, so this can run while the other
    // pin is already streaming. OnThreadDestroy makes the matching stop call.
    const bool started =
        filter().Starter().StartStreaming(FilterCamera(), filter().Clock(), ::GetTickCount());
    return started ? S_OK : E_FAIL;
}

template <PinKind kKind>
int32_t CapturePin<kKind>::OnThreadDestroy() {
    filter().Starter().StopStreaming(FilterCamera());
    return S_OK;
}

template <PinKind kKind>
int32_t CapturePin<kKind>::DoBufferProcessingLoop() {
    // Bundles what the loop works with: the channel its commands arrive on, this pin for its
    // samples, and the camera as it is when the loop starts.
    const LoopContext context{Channel(), *this, FilterCamera()};
    if (kKind == PinKind::kPreview)
        return PreviewLoop(context, filter().Clock(), filter().CameraTimestamp());
    return StillLoop(context, win::Win32Events(), filter().StillTrigger());
}

template <PinKind kKind>
HRESULT CapturePin<kKind>::FillBuffer(IMediaSample* sample) {
    ICam* camera = FilterCamera();
    // The order of these checks differs by kind: with neither sample nor camera, preview returns
    // E_POINTER and still returns E_FAIL.
    if (kKind == PinKind::kPreview && !sample) return E_POINTER;
    if (!camera) return E_FAIL;
    if (!sample) return E_POINTER;
    BYTE* data = nullptr;
    if (FAILED(sample->GetPointer(&data))) return E_FAIL;
    const uint32_t length = static_cast<uint32_t>(sample->GetSize());
    // The pull can block until a frame arrives; the command event is handed along so that a
    // command to this thread can end that wait.
    void* cancel = Channel().CommandEvent();
    if (kKind == PinKind::kStill) {
        // The order fixes the meaning of the result: kWaitObject0 is a command, one more is the
        // trigger. The wait has no time limit, so the command event is what lets the thread leave
        // without a still.
        const win::Handle waits[] = {Channel().CommandEvent(), filter().StillTrigger()};
        const win::DWORD woke = win::Win32Events().WaitAny(waits, 2, win::kInfinite);
        if (woke == win::kWaitObject0) return S_FALSE;
        if (woke != win::kWaitObject0 + 1) return E_FAIL;
        const HRESULT hr = camera->pullaxstill(data, length, cancel);
        if (hr == 0) sample->SetSyncPoint(TRUE);
        return hr;
    }
    uint64_t frameTime = 0;
    const HRESULT hr = camera->pullax(data, length, cancel, &frameTime);
    if (hr != 0) return hr;
    // Stamped after the pull, with both the camera's frame time and the current tick count at
    // hand; the timestamp setting tells which way to go. Still samples get no times here.
    const SampleTimes times = StampPreviewSample(filter().Clock(), filter().CameraTimestamp() != 0,
                                                 frameTime, ::GetTickCount());
    // Copied into locals because SetTime wants pointers to non-const values.
    REFERENCE_TIME start = times.start, end = times.end;
    sample->SetTime(&start, &end);
    sample->SetSyncPoint(TRUE);
    return S_OK;
}

// ---- The loop's samples ----

template <PinKind kKind>
bool CapturePin<kKind>::GetBuffer(void** data, uint32_t* length) {
    // Cleared without a release, so the previous sample must have gone through DeliverSample or
    // ReleaseSample first, or its reference is lost.
    held_ = nullptr;
    if (FAILED(GetDeliveryBuffer(&held_)) || !held_) return false;
    BYTE* pointer = nullptr;
    if (FAILED(held_->GetPointer(&pointer))) {
        // The caller gets false and no sample, so the reference has to be dropped here.
        ReleaseSample();
        return false;
    }
    *data = pointer;
    *length = static_cast<uint32_t>(held_->GetSize());
    return true;
}

template <PinKind kKind>
HRESULT CapturePin<kKind>::DeliverSample(const SampleTimes* times) {
    // Null times leave the sample's time stamps as they are.
    if (times) {
        REFERENCE_TIME start = times->start, end = times->end;
        held_->SetTime(&start, &end);
    }
    held_->SetSyncPoint(TRUE);
    const VideoTypeView view = ViewOf(CurrentMediaType());
    if (ValidateVideoType(&view) == S_OK) {
        const long image = static_cast<long>(ReadBitmapFields(view).sizeImage);
        // The smaller of image and buffer: an image of 921,600 bytes in a buffer of 1,000,000 is
        // sent as 921,600. A type that does not validate leaves the length alone.
        held_->SetActualDataLength(image < held_->GetSize() ? image : held_->GetSize());
    }
    const HRESULT hr = Deliver(held_);
    // Our reference ends whether or not the delivery succeeded; a receiver that keeps the sample
    // holds its own. After this, held_ is null.
    ReleaseSample();
    return hr;
}

template <PinKind kKind>
void CapturePin<kKind>::ReleaseSample() {
    // Does nothing when no sample is held, so a repeated call cannot release twice.
    if (held_) held_->Release();
    held_ = nullptr;
}

template <PinKind kKind>
void CapturePin<kKind>::EndStream() {
    DeliverEndOfStream();
}

template <PinKind kKind>
void CapturePin<kKind>::NotifyAbort(HRESULT hr) {
    // The failure code travels as the event's first parameter, where the host can read it.
    filter_.NotifyEvent(EC_ERRORABORT, hr, 0);
}

template <PinKind kKind>
uint32_t CapturePin<kKind>::TickCount() {
    // The same clock that OnThreadCreate and FillBuffer use, so the values can be compared. It
    // wraps to 0 after about 49.7 days.
    return ::GetTickCount();
}

template <PinKind kKind>
void CapturePin<kKind>::Sleep1ms() {
    ::Sleep(1);
}

// The member bodies are in this source file, so both kinds must be instantiated here for other
// files, such as the filter's, to link against them.
template class CapturePin<PinKind::kPreview>;
template class CapturePin<PinKind::kStill>;

}  // namespace vandrel::dshow
#endif
