/*
 * Runs one camera for a data source: opening, live preview, image transfer and the panels that
 * follow its state. OpenChosenCamera closes whatever was open, then opens, sets up the panels and
 * starts the camera; each successful start passes through PrepareView, which reads the image size
 * that zoom and rectangles depend on. Dialog messages bring camera events in, and these become
 * panel codes, repaints or a closed camera. A transfer copies the held preview frame or snaps a
 * still, and the camera may vanish during that wait, so camera_ is checked again afterwards.
 */
#include "twain/device/camera_device.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "dshow/shared/pixel_formats.h"
#include "twain/device/camera_event_reaction.h"
#include "twain/device/open_error.h"
#include "twain/device/open_text.h"
#include "twain/device/panel_visibility.h"
#include "twain/panels/panel_catalogue.h"
#include "twain/panels/panel_messages.h"
#include "twain/preview/view_rules.h"
#include "twain/source/settings_store.h"

namespace vandrel::twain {
namespace {

constexpr uint32_t kOptionDenoise = 53;
constexpr uint32_t kOptionHighDynamicRange = 88;
constexpr uint32_t kMsgRefreshPanels = 0x8005;
constexpr uint32_t kOptionFrameRate = 17;

}  // namespace

CDevice::CDevice(DeviceServices services, DeviceHost& host)
    : services_(std::move(services)), host_(host) {}

CDevice::~CDevice() {
    CloseCamera();
}

ImageSize CDevice::GetImageSize() {
    ImageSize size;
    if (!camera_) return size;
    if (camera_->StillResolutionCount() > 0)
        camera_->StillSize(&size.width, &size.height);
    else
        camera_->PreviewSize(&size.width, &size.height);
    return size;
}

void CDevice::EndUserInterface(bool closeCamera) {
    // Uses the host directly instead of ToggleFullScreen, so no zoom code goes to the panels and
    // no scroll bars are updated while the interface ends.
    if (host_.FullScreen()) host_.LeaveFullScreen();
    host_.EndPreview();
    if (closeCamera) CloseCamera();
}

void CDevice::CloseCamera() {
    if (camera_) {
        // The held frame is a buffer taken from the camera, so it goes back while the camera still
        // exists.
        camera_->ReturnVideoBuffer(&held_);
        camera_.reset();
    }
    held_ = {};
    zoom_ = {};
    fullScreenZoom_ = {};
}

bool CDevice::ExitFullScreen() {
    if (!host_.FullScreen()) return false;
    ToggleFullScreen();
    return true;
}

void CDevice::ToggleFullScreen() {
    // Leaving needs no camera, entering does, so full screen can still be left after the camera
    // was lost.
    if (host_.FullScreen()) {
        host_.LeaveFullScreen();
        host_.UpdatePreviewScrollBars();
        NotifyPanels(kCodeZoomChanged);
        return;
    }
    if (!camera_) return;
    // Entering comes first because its result is what the zoom is fitted to. zoom_ stays
    // untouched, so CurrentZoom gives the window's zoom again after leaving.
    fullScreenZoom_ = FullScreenZoom(host_.EnterFullScreen(), imageSize_.width, imageSize_.height);
    host_.RedrawPreview();
}

void CDevice::NotifyPanels(int code) {
    for (const PanelEntry& entry : host_.PanelEntries())
        if (entry.visible) host_.PostToPanel(entry, code);
}

bool CDevice::OpenChosenCamera(const win::WCHAR* cameraId) {
    CloseCamera();
    NotifyPanels(kCodeNoCamera);
    // Read afresh at each open, since the mode is part of the open text and later decides which
    // white-balance panel counts.
    rgbWhiteBalance_ = ReadRegBool(services_.registry, VWTEXT("AwbRGB"), false);
    camera_ = services_.opener.Open(CameraOpenText(rgbWhiteBalance_, cameraId));
    if (!camera_) return false;
    int32_t status = 0;
    // Only a status that could be read and is negative counts as a failure, as with an HRESULT.
    if (camera_->OpenStatus(&status) && status < 0) {
        CloseCamera();
        ShowOpenError(static_cast<uint32_t>(status));
        return false;
    }
    // Panels are chosen before the opened code goes out, because NotifyPanels reaches only visible
    // ones.
    UpdatePanels();
    NotifyPanels(kCodeCameraOpened);
    StartCamera();
    return true;
}

bool CDevice::StartCamera() {
    if (!camera_->Start(host_.Dialog())) return false;
    PrepareView();
    return true;
}

void CDevice::PrepareView() {
    if (!camera_ || !camera_->PreviewSize(&imageSize_.width, &imageSize_.height)) return;
    // A negative height would turn into a huge unsigned number, so it becomes 0.
    const uint32_t screen = static_cast<uint32_t>(std::max(0, host_.ScreenHeight()));
    camera_->SetOption(kOptionFrameRate, static_cast<int32_t>(FrameRateLimit(
                                             imageSize_.width, imageSize_.height, screen)));
    // Shrinks to fit but never enlarges: a fit of 60 gives 60 %, a fit of 250 gives 100 %.
    if (const auto fit = FitZoomPercent()) SetZoom(std::min(*fit, 100), 100);
    UpdateExposureRect();
    whiteBalanceRectShown_ = PanelOpen(rgbWhiteBalance_ ? kKeyWbRgb : kKeyTempTint);
    ReadCameraRects();
}

// The first visible entry with the key, expanded.
bool CDevice::PanelOpen(const win::WCHAR* key) const {
    for (const PanelEntry& entry : host_.PanelEntries())
        if (entry.key == key && entry.visible) return entry.expanded;
    return false;
}

void CDevice::UpdateExposureRect() {
    bool panelOpen = false;
    bool found = false;
    // The first visible entry decides, with kKeyExposure tried in full before kKeyExposureGh; a
    // collapsed one ends the search too.
    for (const win::WCHAR* key : {kKeyExposure, kKeyExposureGh}) {
        for (const PanelEntry& entry : host_.PanelEntries()) {
            if (entry.key != key || !entry.visible) continue;
            panelOpen = entry.expanded;
            found = true;
            break;
        }
        if (found) break;
    }
    // With no camera there is no auto exposure to ask about and the panel alone decides.
    const bool shown = panelOpen && (!camera_ || camera_->AutoExposure());
    if (shown == exposureRectShown_) return;
    exposureRectShown_ = shown;
    host_.RedrawPreview();
}

ImageRect& CDevice::RectOf(CameraRectKind kind) {
    return kind == CameraRectKind::kExposure ? exposureRect_ : whiteBalanceRect_;
}

const ImageRect& CDevice::Rect(CameraRectKind kind) const {
    return kind == CameraRectKind::kExposure ? exposureRect_ : whiteBalanceRect_;
}

void CDevice::ReadCameraRects() {
    if (!camera_) return;
    const ImageBounds image{double(imageSize_.width), double(imageSize_.height)};
    const bool h = camera_->HorizontalFlip(), v = camera_->VerticalFlip();
    for (CameraRectKind kind : {CameraRectKind::kExposure, CameraRectKind::kWhiteBalance}) {
        CameraRect r;
        // A rectangle the camera does not give keeps its last value.
        if (!camera_->GetRect(kind, &r)) continue;
        RectOf(kind) = MirrorByFlips(
            {double(r.left), double(r.top), double(r.right), double(r.bottom)}, h, v, image);
    }
    host_.RedrawPreview();
}

int CDevice::DragRect(CameraRectKind kind, int handle, double dx, double dy) {
    if (!camera_ || (std::abs(dx) < 0.01 && std::abs(dy) < 0.01)) return handle;
    const ImageBounds image{double(imageSize_.width), double(imageSize_.height)};
    const DraggedRect dragged = DragRectangle(RectOf(kind), handle, dx, dy, image);
    // Kept in doubles as displayed, so fractions of a pixel add up over a drag while the camera
    // gets truncated whole numbers: 10.9 is sent as 10.
    RectOf(kind) = dragged.rect;
    // Undoes the mirroring that ReadCameraRects applied, as the camera counts in unflipped
    // coordinates.
    const ImageRect sent =
        MirrorByFlips(dragged.rect, camera_->HorizontalFlip(), camera_->VerticalFlip(), image);
    camera_->PutRect(kind, {static_cast<int32_t>(sent.left), static_cast<int32_t>(sent.top),
                            static_cast<int32_t>(sent.right), static_cast<int32_t>(sent.bottom)});
    host_.RedrawPreview();
    // This may differ from the handle passed in, so the caller goes on dragging with the result.
    return dragged.handle;
}

void CDevice::OnPanelToggled(const win::WCHAR* key) {
    // Keys are compared by address, so the sender must pass the catalogue's own pointers, not a
    // copy of the text.
    if (key == kKeyExposure || key == kKeyExposureGh) return UpdateExposureRect();
    if (key != (rgbWhiteBalance_ ? kKeyWbRgb : kKeyTempTint)) return;
    whiteBalanceRectShown_ = PanelOpen(key);
    host_.RedrawPreview();
}

std::optional<int> CDevice::FitZoomPercent() {
    return FitPercent(host_.PreviewArea(), imageSize_.width, imageSize_.height);
}

void CDevice::SetZoom(int numerator, int denominator) {
    if (!camera_) return;
    const auto zoom = LimitedZoom(numerator, denominator);
    if (!zoom) return;
    zoom_ = *zoom;
    host_.UpdatePreviewScrollBars();
    host_.RedrawPreview();
    NotifyPanels(kCodeZoomChanged);
}

void CDevice::ShowOpenError(uint32_t code) {
    host_.ShowMessage(OpenErrorText(code, host_.SystemMessageText(code)), true);
}

CameraList CDevice::EnumerateCameras() {
    return services_.enumerateCameras ? services_.enumerateCameras() : CameraList{};
}

CameraResolutions CDevice::Resolutions() {
    CameraResolutions lists;
    if (!camera_) return lists;
    const auto text = [](const std::pair<uint32_t, uint32_t>& size) {
        return std::to_string(size.first) + " * " + std::to_string(size.second);
    };
    for (const auto& size : camera_->PreviewResolutions()) lists.preview.push_back(text(size));
    if (camera_->StillResolutionCount() > 0)
        for (const auto& size : camera_->StillResolutions()) lists.still.push_back(text(size));
    if (!camera_->PreviewIndex(&lists.previewIndex)) lists.previewIndex = 0;
    if (!camera_->StillIndex(&lists.stillIndex)) lists.stillIndex = 0;
    return lists;
}

bool CDevice::SelectResolution(uint32_t index, bool still) {
    if (!camera_) return false;
    if (still) {
        camera_->SetStillIndex(index);
        return false;
    }
    uint32_t current = 0;
    if (camera_->PreviewIndex(&current) && current == index) return false;
    // Makes the first image after the restart send kCodeLiveAgain.
    waitingForImage_ = true;
    camera_->ReturnVideoBuffer(&held_);
    camera_->Stop();
    // StartCamera also runs PrepareView, so a new resolution goes back to the fitted zoom.
    if (camera_->SetPreviewIndex(index) && StartCamera()) host_.UpdatePreviewScrollBars();
    host_.RedrawPreview();
    return true;
}

void CDevice::UpdatePanels() {
    if (!camera_) return;
    CameraPanelFacts facts;
    facts.modelFlags = camera_->ModelFlags();
    facts.modelLimit = camera_->ModelLimit();
    facts.denoise = camera_->HasOption(kOptionDenoise);
    facts.highDynamicRange = camera_->HasOption(kOptionHighDynamicRange);
    facts.rgbWhiteBalance = rgbWhiteBalance_;
    // The capture filter's one rule for the flagged formats.
    const FormatFlagFacts flagged{dshow::CountFormatFlags(facts.modelFlags),
                                  dshow::FlaggedFormatsAreRaw(facts.modelFlags)};
    formatKind_ = FormatPanelKindOf(facts.modelFlags, camera_->DevicePixelFormats(), flagged);
    facts.formatKind = formatKind_;
    // Taken before panels are hidden, so that the last call can tell whether anything changed.
    host_.TakeVisibilitySnapshot();
    ApplyPanelChoices(host_.PanelEntries(), PanelsForCamera(facts), services_.registry,
                      [this](PanelEntry& entry) { host_.HidePanel(entry); });
    host_.UpdateIfVisibilityChanged();
}

intptr_t CDevice::OnDialogMessage(const WindowMessage& m) {
    switch (m.message) {
        case kMsgRefreshPanels:
            NotifyPanels(kCodeDevicesChanged);
            return 0;
        case kMsgCameraEvent:
            OnCameraEvent(static_cast<uint32_t>(m.wParam));
            return 0;
        case kMsgPanelToggled:
            OnPanelToggled(reinterpret_cast<const win::WCHAR*>(m.wParam));
            return 0;
        default:
            return host_.OnDialogWindowMessage(m);
    }
}

void CDevice::OnCameraEvent(uint32_t event) {
    const CameraEventReaction reaction = ReactionToCameraEvent(event);
    if (reaction.panelCode) NotifyPanels(*reaction.panelCode);
    if (reaction.newImage) {
        // Only the first image after a wait is announced; later ones just repaint.
        if (waitingForImage_) {
            NotifyPanels(kCodeLiveAgain);
            waitingForImage_ = false;
        }
        host_.PaintPreviewNow();
    }
    if (!reaction.cameraLost) return;
    NotifyPanels(kCodeCameraFailed);
    waitingForImage_ = true;
    // Resetting camera_ here is also what CopyStill's wait watches for through its condition.
    CloseCamera();
    NotifyPanels(kCodeNoCamera);
    const std::string text = reaction.lostText;
    host_.ShowMessage(win::WideString(text.begin(), text.end()), false);
}

bool CDevice::TakeNewestFrame() {
    if (camera_) {
        // Taken into a local record, so an empty queue leaves the held frame in place; a newer one
        // takes over only after the old has gone back to the camera.
        BufferRecord newest;
        camera_->TakeVideoBuffer(&newest);
        if (newest.data) {
            camera_->ReturnVideoBuffer(&held_);
            held_ = newest;
        }
    }
    return held_.data != nullptr;
}

bool CDevice::CopyImage(const ImageRequest& request) {
    if (!request.destination || !camera_) return false;
    const CopyTouches touches = services_.copyTouches ? services_.copyTouches() : CopyTouches{};
    uint32_t previewIndex = 0, stillIndex = 0;
    camera_->PreviewIndex(&previewIndex);
    // A still is snapped only when the camera has still sizes and the still index differs from the
    // preview's: 2 against 0 snaps, 0 against 0 copies the held frame.
    if (camera_->StillResolutionCount() == 0 || !camera_->StillIndex(&stillIndex) ||
        stillIndex == previewIndex)
        return CopyHeldFrame(request, touches);
    return CopyStill(stillIndex, request, touches);
}

bool CDevice::CopyHeldFrame(const ImageRequest& request, CopyTouches touches) {
    return CopyFrame(held_.data, held_.info.width, held_.info.height, request, touches);
}

bool CDevice::CopyStill(uint32_t stillIndex, const ImageRequest& request, CopyTouches touches) {
    if (!camera_->Snap(stillIndex)) return false;
    waitingForImage_ = true;
    NotifyPanels(kCodeStillStarts);
    const StillWait wait =
        host_.WaitForStill(services_.stillTimeout, [this] { return camera_ == nullptr; });
    bool copied = false;
    // A lost camera can be closed while the wait is running, so the arrival alone does not prove
    // that camera_ is still there.
    if (wait == StillWait::kArrived && camera_) {
        BufferRecord still;
        camera_->TakeStillBuffer(&still);
        copied = CopyFrame(still.data, still.info.width, still.info.height, request, touches);
        camera_->FreeStillBuffer(&still);
    }
    // The dialog may have gone during the wait.
    if (host_.HasDialog()) NotifyPanels(kCodeStillEnded);
    return copied;
}

}  // namespace vandrel::twain
