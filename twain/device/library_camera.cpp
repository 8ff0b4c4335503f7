/*
 * Adapts the library's camera object to the calls of the camera device, turning result codes into
 * bools, counts and lists. The opener checks and narrows the text, opens the camera and hands it
 * to a LibraryCamera, whose constructor asks for the still-image interface and whose destructor
 * closes the camera. Calls that need the still-image interface go through a pointer that may be
 * null, and then report failure or a count of 0.
 */
#include "twain/device/library_camera.h"

#include <functional>
#include <string>

#include "api/camera/base_impl.h"
#include "api/exports/api_trace.h"
#include "api/open/open_road.h"

namespace vandrel::twain {
namespace {

constexpr uint32_t kOptionOpenStatus = 59;
constexpr HRESULT kNotImplemented = static_cast<HRESULT>(0x80004001);

bool Succeeded(HRESULT hr) {
    // Failure is a negative code. Zero and positive codes are success, which lets some calls
    // return a count in the same value.
    return hr >= 0;
}

// An entry whose size cannot be read is dropped, so positions may differ from the library's
// indexes: if index 1 of 3 fails, the size of index 2 lands at position 1.
std::vector<std::pair<uint32_t, uint32_t>> Sizes(
    uint32_t count, const std::function<HRESULT(uint32_t, uint32_t*, uint32_t*)>& size) {
    std::vector<std::pair<uint32_t, uint32_t>> sizes;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t w = 0, h = 0;
        if (Succeeded(size(i, &w, &h))) sizes.push_back({w, h});
    }
    return sizes;
}

}  // namespace

LibraryCamera::LibraryCamera(ICam& camera, CameraEventPost post) : camera_(camera), post_(post) {
    // A camera without the still-image interface leaves still_ null, and the still methods test
    // for that.
    void* still = nullptr;
    if (Succeeded(camera_.QueryInterface(kIidIStillImage, &still)))
        still_ = static_cast<IStillImage*>(still);
}

LibraryCamera::~LibraryCamera() {
    VTRACE("Orvixcam_Close", "%p", static_cast<void*>(&camera_));
    // The camera reference and still_ must not be used after this call.
    camera_.Close();
}

bool LibraryCamera::OpenStatus(int32_t* status) {
    return Succeeded(camera_.get_Option(kOptionOpenStatus, status));
}

uint64_t LibraryCamera::ModelFlags() {
    const OrvixcamModelInfo* model = camera_.query_Model();
    // Without a model the flags are 0, so each flag test on them answers no.
    return model ? model->flag : 0;
}

bool LibraryCamera::HasOption(uint32_t option) {
    int32_t value = 0;
    // Any other failure still counts as a known option; the value read is not used.
    return camera_.get_Option(option, &value) != kNotImplemented;
}

// The formats the camera offers: index -1 gives their number.
std::vector<int32_t> DevicePixelFormatsOf(ICam& camera) {
    std::vector<int32_t> formats;
    int32_t count = 0;
    if (!Succeeded(camera.get_PixelFormatSupport(-1, &count))) return formats;
    // The index travels as an int8_t, so it stops at 126. A larger count must not push it past
    // 127, where it would turn negative and could meet -1, the request for the number of formats.
    for (int32_t i = 0; i < count && i < 127; ++i) {
        int32_t format = 0;
        if (Succeeded(camera.get_PixelFormatSupport(static_cast<int8_t>(i), &format)))
            formats.push_back(format);
    }
    return formats;
}

std::vector<int32_t> LibraryCamera::DevicePixelFormats() {
    return DevicePixelFormatsOf(camera_);
}

void LibraryCamera::Stop() {
    VTRACE("Orvixcam_Stop", "%p", static_cast<void*>(&camera_));
    camera_.stop();
}

bool LibraryCamera::SetOption(uint32_t option, int32_t value) {
    return Succeeded(camera_.put_Option(option, value));
}

bool LibraryCamera::Start(void* window) {
    StreamCallbacks callbacks;
    // The callback gets the window as its context, and it runs on a library thread.
    callbacks.event = post_;
    callbacks.eventContext = window;
    VTRACE("Orvixcam_StartPullModeWithCallback", "%p, %p, %p", static_cast<void*>(&camera_),
           reinterpret_cast<void*>(post_), window);
    return Succeeded(camera_.start(callbacks));
}

std::vector<std::pair<uint32_t, uint32_t>> LibraryCamera::PreviewResolutions() {
    // The count comes back in the result code itself: 3 means three resolutions, while a negative
    // code is an error and is taken as none.
    const HRESULT count = camera_.get_ResolutionNumber();
    return Sizes(
        count > 0 ? static_cast<uint32_t>(count) : 0,
        [this](uint32_t i, uint32_t* w, uint32_t* h) { return camera_.get_Resolution(i, w, h); });
}

std::vector<std::pair<uint32_t, uint32_t>> LibraryCamera::StillResolutions() {
    // still_ needs no test here, because a null still_ makes the count 0 and the lambda is then
    // not called.
    return Sizes(StillResolutionCount(), [this](uint32_t i, uint32_t* w, uint32_t* h) {
        return still_->get_StillResolution(i, w, h);
    });
}

bool LibraryCamera::PreviewIndex(uint32_t* index) {
    return Succeeded(camera_.get_eSize(index));
}

bool LibraryCamera::SetPreviewIndex(uint32_t index) {
    return Succeeded(camera_.put_eSize(index));
}

bool LibraryCamera::PreviewSize(uint32_t* width, uint32_t* height) {
    return Succeeded(camera_.get_Size(width, height));
}

uint32_t LibraryCamera::StillResolutionCount() {
    if (!still_) return 0;
    const HRESULT count = still_->get_StillResolutionNumber();
    return count > 0 ? static_cast<uint32_t>(count) : 0;
}

bool LibraryCamera::StillIndex(uint32_t* index) {
    return still_ && Succeeded(still_->get_eStillSize(index));
}

void LibraryCamera::SetStillIndex(uint32_t index) {
    // Without the still-image interface the request is dropped silently.
    if (still_) still_->put_eStillSize(index);
}

bool LibraryCamera::StillSize(uint32_t* width, uint32_t* height) {
    return still_ && Succeeded(still_->get_StillSize(width, height));
}

bool LibraryCamera::Snap(uint32_t index) {
    // Goes through the camera object and not still_, so it needs no null test.
    return Succeeded(camera_.Snap(index, 1, nullptr, 0));
}

bool LibraryCamera::AutoExposure() {
    // Preset to on, and the result code is ignored: if the call fails and leaves the value alone,
    // auto exposure counts as on.
    int32_t on = 1;
    camera_.get_AutoExpoEnable(&on);
    return on != 0;
}

bool LibraryCamera::HorizontalFlip() {
    int32_t on = 0;
    // Unlike auto exposure, a flip that cannot be read counts as off.
    return Succeeded(camera_.get_HFlip(&on)) && on != 0;
}

bool LibraryCamera::VerticalFlip() {
    int32_t on = 0;
    return Succeeded(camera_.get_VFlip(&on)) && on != 0;
}

bool LibraryCamera::GetRect(CameraRectKind kind, CameraRect* rect) {
    OrvixcamRect r{};
    const HRESULT hr =
        kind == CameraRectKind::kExposure ? camera_.get_AEAuxRect(&r) : camera_.get_AWBAuxRect(&r);
    // On failure the caller's rectangle is left unchanged.
    if (!Succeeded(hr)) return false;
    *rect = {r.left, r.top, r.right, r.bottom};
    return true;
}

void LibraryCamera::PutRect(CameraRectKind kind, const CameraRect& rect) {
    const OrvixcamRect r{rect.left, rect.top, rect.right, rect.bottom};
    if (kind == CameraRectKind::kExposure)
        camera_.put_AEAuxRect(&r);
    else
        camera_.put_AWBAuxRect(&r);
}

std::unique_ptr<DeviceCamera> LibraryCameraOpener::Open(const win::WideString& text) {
    std::string narrow;
    for (win::WCHAR c : text) {
        // A zero would also end the narrow text early at c_str(), and the cast to char keeps just
        // the low byte, so such texts are refused before the library sees them.
        if (c == 0 || c > 0x7F) return nullptr;  // no identifier has other characters
        narrow += static_cast<char>(c);
    }
    VTRACE("Orvixcam_Open", "%s", narrow.c_str());
    BaseImpl* camera = OpenInternal(narrow.c_str());
    if (!camera) return nullptr;
    // From here the returned object is responsible for closing the camera, which its destructor
    // does.
    return std::make_unique<LibraryCamera>(static_cast<ICam&>(*camera), post_);
}

}  // namespace vandrel::twain
