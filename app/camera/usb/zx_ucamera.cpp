/*
 * Runs a USB camera from open to close: opening applies the parameters, sizes the frame buffer and
 * starts the stream, and closing saves the settings while the camera can still be read. Library
 * events pass from the callback through a queued signal to onEventCome, which pulls live frames
 * and stills and hands them to recording, view, processing and snapshots. curParams holds the
 * current settings and is refreshed from the camera before it is saved. A null handle marks a
 * closed camera; pullFrame, updateRates and restartAfterResize rely on their callers to have
 * checked it.
 */
#include "camera/usb/zx_ucamera.h"

#include <QByteArray>
#include <algorithm>
#include <cstring>

#include "camera/base/lib_loader.h"
#include "camera/usb/ucam_params.h"
#include "camera/usb/ucam_rect.h"
#include "common/build_constants.h"
#include "common/map_loader.h"
#include "common/window_host.h"
#include "files/raw_buffer.h"
#include "views/view.h"

namespace {

QSize firstResolution(const OrvixcamDeviceV2& d) {
    // A model without preview sizes gives an invalid QSize, whereas largestResolution answers 0 x
    // 0 in that case.
    if (!d.model || d.model->preview == 0) return QSize();
    return QSize(int(d.model->res[0].width), int(d.model->res[0].height));
}

QSize largestResolution(const OrvixcamDeviceV2& d) {
    QSize best(0, 0);
    if (!d.model) return best;
    // At most 16 entries are read, whatever count the model reports. Only the width decides, so
    // among sizes of equal width the first one listed wins.
    for (uint32_t i = 0; i < std::min<uint32_t>(d.model->preview, 16); ++i)
        if (int(d.model->res[i].width) > best.width())
            best = QSize(int(d.model->res[i].width), int(d.model->res[i].height));
    return best;
}

size_t paddedSize(int width, int height) {
    // Both factors are widened before the multiplication, so the product is not formed in int.
    return static_cast<size_t>(frameRowBytes(width)) * static_cast<size_t>(height);
}

}  // namespace

ZxUCamera::ZxUCamera(const OrvixcamDeviceV2& dev, QObject* parent)
    : ZxCamera(
          QString::fromUtf8(dev.displayname, int(strnlen(dev.displayname, sizeof dev.displayname))),
          firstResolution(dev), largestResolution(dev), parent),
      device(dev) {
    // The copied names end inside their arrays whatever the caller handed in.
    device.displayname[sizeof device.displayname - 1] = '\0';
    // The base class was given the name before this copy existed, which is why the initializer
    // bounds it with strnlen instead of relying on the terminator written here.
    device.id[sizeof device.id - 1] = '\0';
    setFpsInfo(QString());  // the measured text, not a fixed one
    connect(this, &ZxUCamera::whiteBalanceMeasured, this, &ZxUCamera::storeWhiteBalance,
            Qt::QueuedConnection);
}

ZxUCamera::~ZxUCamera() {
    // Does nothing when the camera was closed before, because closeDevice returns at once on a
    // null handle.
    closeDevice();
}

QString ZxUCamera::displayName() const {
    const QString label = g_ml ? g_ml->value("ids_video") : QString();
    return label + QLatin1Char('[') + QString::fromUtf8(device.displayname) + QLatin1Char(']');
}

QString ZxUCamera::fpsInfo() const {
    QString text = ZxCamera::fpsInfo();
    // Progress is shown only for a software-triggered sequence whose frame count the camera does
    // not take itself, so the wrapper's own triggerCount is the one to display.
    const bool softwareSequence = triggerMode == 1 && triggerState == TriggerSequence &&
                                  !curParams.triggerNumber.enabled && isTriggerSoftware();
    if (softwareSequence) {
        // The progress goes right behind the first colon and space: with 2 of 5 frames done, "fps:
        // 30.0" would become "fps: 2 / 5, 30.0". A text without that separator stays as it is.
        const int colon = text.indexOf(QStringLiteral(": "));
        if (colon >= 0)
            text.insert(
                colon + 2,
                QStringLiteral("%1 / %2, ").arg(triggerCount).arg(curParams.triggerNumber.value));
    }
    return text;
}

int ZxUCamera::openDevice() {
    // Reopening starts from a closed state, so the settings of a running session are saved before
    // they are loaded again below.
    closeDevice();
    if (!g_lib || !device.model) return 1;
    handle = g_lib->Vandrelcam_Open(device.id);
    if (!handle) return 1;
    // The parameters go in before the size is read, so the buffer is sized for the frame the
    // camera will deliver with them. loadParamsCfg also fills curParams, and setParams frees the
    // record.
    setParams(loadParamsCfg());
    unsigned w = 0, h = 0;
    g_lib->Vandrelcam_get_Size(handle, &w, &h);
    setFrameSize(int(w), int(h));
    applyFrameRateLimit();
    // The buffer has to fit before this call, since frames may be announced from here on.
    const HRESULT hr = g_lib->Vandrelcam_StartPullModeWithCallback(handle, &orvixCamCallback, this);
    // Queued even when the library reports on this thread (it may during a
    // call), so an event is never handled in the middle of another step.
    if (hr == 0)
        connect(this, &ZxUCamera::eventOccurred, this, &ZxUCamera::onEventCome,
                Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    initResList();
    loadAuxRect();
    streamClock.start();
    return hr;
}

void ZxUCamera::closeDevice() {
    if (!handle) return;
    // Timer, recording and processing end first because they use the stream or its buffer. Saving
    // comes next, as it reads the values back through the handle, and only then is the camera
    // closed.
    stopTimer();
    if (recording) stopRec();
    stopProcess();
    saveParamsCfg();
    g_lib->Vandrelcam_Close(handle);
    // An event still in the queue finds the null handle and is dropped by onFrame or onStill.
    handle = nullptr;
    // Swapping with an empty vector gives the memory back, which clear would not promise.
    std::vector<uchar>().swap(frameBuf);
    totalFrames = 0;
    shownFrames = 0;
}

void ZxUCamera::applyFrameRateLimit() {
    if (!handle) return;
    // Trigger mode sends 0 in place of the limit computed from the pixel count. The limit depends
    // on the frame header, so this has to follow setFrameSize.
    const int limit =
        triggerMode == 1 ? 0 : ucamFrameRateLimit(frameHeader.biWidth, frameHeader.biHeight);
    g_lib->Vandrelcam_put_Option(handle, ucam::kOptFrameRate, limit);
}

bool ZxUCamera::isWBSupp() const {
    return isOpen() && curParams.mono.enabled;
}

float ZxUCamera::getTemp() const {
    if (!handle) return kNoTemperature;
    short tenths = 0;
    if (g_lib->Vandrelcam_get_Temperature(handle, &tenths) < 0) return kNoTemperature;
    // The library reports tenths of a degree: 235 becomes 23.5. A closed camera or a failed read
    // gives kNoTemperature instead.
    return float(tenths / 10.0);
}

double ZxUCamera::getResolutionRatio(unsigned index) {
    if (!handle) return 1.0;
    int numerator = 0, denominator = 0;
    // The result is the inverse of the library's fraction: 1/2 gives 2.0. A failed call or a zero
    // numerator gives 1.0, which also avoids a division by zero.
    if (g_lib->Vandrelcam_get_ResolutionRatio(handle, index, &numerator, &denominator) < 0 ||
        numerator == 0)
        return 1.0;
    return double(denominator) / double(numerator);
}

void ZxUCamera::initResList() {
    QList<QSize> list;
    if (device.model)
        for (uint32_t i = 0; i < std::min<uint32_t>(device.model->preview, 16); ++i)
            list << QSize(int(device.model->res[i].width), int(device.model->res[i].height));
    setResList(list);
}

void ZxUCamera::installHistCb(ZxHistCallback callback, void* context) {
    if (!handle) return;
    // A null callback switches the histogram off, and it is still passed on below so that the
    // library gets the null in place of the former one.
    g_lib->Vandrelcam_put_Option(handle, ucam::kOptHistogram, callback ? 1 : 0);
    g_lib->Vandrelcam_GetHistogram(handle, callback, context);
    setHistogramCallback(callback != nullptr);
}

void ZxUCamera::orvixCamCallback(unsigned event, void* context) {
    // This may run on a library thread, so it touches no member and leaves the work to the queued
    // slot.
    if (auto* self = static_cast<ZxUCamera*>(context)) emit self->eventOccurred(event, 0);
}

void ZxUCamera::onEventCome(uint event, uint /*param*/) {
    switch (event) {
        case VANDRELCAM_EVENT_EXPOSURE:
            // Only automatic exposure in video mode moves these values by itself. The time is also
            // kept in curParams here, while the gain is read back in saveParamsCfg.
            if (handle && triggerMode == 0 && curParams.autoExp.value) {
                unsigned short gain = 0;
                g_lib->Vandrelcam_get_ExpoAGain(handle, &gain);
                emit sendEvent(EventGain, gain);
                unsigned time = 0;
                g_lib->Vandrelcam_get_ExpoTime(handle, &time);
                curParams.expTime.value = time;
                emit sendEvent(EventExpTime, int(time));
            }
            break;
        case VANDRELCAM_EVENT_TEMPTINT:
            if (handle) {
                // These starting values are what the panels get when the library does not fill
                // them in.
                int temperature = 6503, tint = 1000;
                g_lib->Vandrelcam_get_TempTint(handle, &temperature, &tint);
                emit sendEvent(EventTint, tint);
                emit sendEvent(EventTemperature, temperature);
            }
            break;
        case VANDRELCAM_EVENT_IMAGE:
            onFrame();
            break;
        case VANDRELCAM_EVENT_STILLIMAGE:
            onStill();
            break;
        case VANDRELCAM_EVENT_ERROR:
            onEventUsbError();
            break;
        default:
            break;  // removal is noticed by the hot-plug handling
    }
}

// The size of the queued frame first, without taking it: a frame of another
// size than the buffer's (a setter changed it) gets a buffer that fits
// before it is copied. The library stores its images bottom row first; the
// buffer keeps the top row first, as the views, images and recordings read it.
bool ZxUCamera::pullFrame() {
    unsigned w = 0, h = 0;
    // A null buffer asks for the size only and leaves the frame queued for the second pull.
    if (g_lib->Vandrelcam_PullImage(handle, nullptr, 24, &w, &h) != 0) return false;
    if (int(w) != frameHeader.biWidth || int(h) != frameHeader.biHeight)
        setFrameSize(int(w), int(h));
    // The size is compared again after the copy, so a frame that does not match the header is
    // never shown.
    if (g_lib->Vandrelcam_PullImage(handle, frameBuf.data(), 24, &w, &h) != 0 ||
        int(w) != frameHeader.biWidth || int(h) != frameHeader.biHeight)
        return false;
    vFlipData(frameBuf.data(), int(w), int(h));
    return true;
}

void ZxUCamera::updateRates() {
    unsigned frames = 0, ms = 0, total = 0;
    g_lib->Vandrelcam_get_FrameRate(handle, &frames, &ms, &total);
    totalFrames = total;
    // 45 frames in 1500 ms give 30.0; an interval of zero gives 0 instead of a division by zero.
    libFps = ms ? float(frames) * 1000.0f / float(ms) : 0.0f;
    ++shownFrames;
    measureShowFps(shownFrames);
}

void ZxUCamera::onFrame() {
    if (!handle || !pullFrame()) return;
    updateRates();
    uchar* data = frameBuf.data();
    const int w = frameHeader.biWidth, h = frameHeader.biHeight;
    // The correction works on the buffer in place and comes first, so that recording, view,
    // processing and stills all use the same corrected pixels.
    if (dfc && dfc->dfcRender(data)) dfc->dfc(data);
    if (!isProcessing() && recording) doImageRecord(data, w, h);
    doImageShow(data, w, h);
    if (autoCapOn && !capTimer) doImageAutoCap();
    // With processing on, the frame is handed over after it was shown, and this method neither
    // records it, delivers it as a still nor counts it for the trigger.
    if (isProcessing()) {
        pushToProcessing(data, w, h, 8);
        return;
    }
    // With equal resolutions the live frame serves as the still; otherwise the still arrives
    // through onStill.
    if (curParams.previewRes.value == curParams.snapRes.value) deliverStill(data, w, h);
    if (triggerMode == 1) triggerBookkeeping();
}

void ZxUCamera::onStill() {
    if (!handle) return;
    unsigned w = 0, h = 0;
    // As with live frames, a null buffer asks for the size first. The still gets a buffer of its
    // own because its size may differ from the live frame's.
    if (g_lib->Vandrelcam_PullStillImage(handle, nullptr, 24, &w, &h) != 0) return;
    if (w == 0 || h == 0) return;
    std::vector<uchar> still;
    try {
        still.assign(paddedSize(int(w), int(h)), 0);
    } catch (const std::bad_alloc&) {
        return;
    }
    // The still is pulled even when the resolutions match, which takes it out of the library's
    // queue; it is then dropped because onFrame has delivered the live frame.
    if (g_lib->Vandrelcam_PullStillImage(handle, still.data(), 24, nullptr, nullptr) != 0 ||
        curParams.previewRes.value == curParams.snapRes.value)
        return;
    vFlipData(still.data(), int(w), int(h));  // top row first, as a live frame
    deliverStill(still.data(), int(w), int(h));
}

void ZxUCamera::deliverStill(void* data, int width, int height) {
    doQuickSave(data, width, height);
    doImageSnap(data, width, height);
}

QImage ZxUCamera::frameImage() const {
    return createImage(frameBuf.data(), frameHeader.biWidth, frameHeader.biHeight,
                       QImage::Format_RGB888);
}

// A request in video mode waits for its frame: the next live frame when the
// snapshot resolution is the preview's, else a still from the camera.
void ZxUCamera::onCaptureImageClicked(bool) {
    if (!handle) return;
    // In trigger mode no further frame may come by itself, so the frame already in the buffer is
    // the picture.
    if (triggerMode == 1) {
        emit imageCaptured(frameImage());
        return;
    }
    // The request is marked before the camera is asked, and withdrawn if the camera refuses, so
    // that no later frame answers a capture already reported as failed.
    snapPending = true;
    if (curParams.snapRes.value != curParams.previewRes.value &&
        g_lib->Vandrelcam_Snap(handle, unsigned(curParams.snapRes.value)) < 0) {
        snapPending = false;
        emit sendEvent(EventError, ErrorCapture);
    }
}

void ZxUCamera::enableQuickSave(bool) {
    if (!handle) return;
    if (triggerMode == 1) {
        quickSaveFrame(frameImage());
        return;
    }
    // Follows the same path as a snapshot but has its own flag, so the two requests can wait side
    // by side.
    quickSavePending = true;
    if (curParams.snapRes.value != curParams.previewRes.value &&
        g_lib->Vandrelcam_Snap(handle, unsigned(curParams.snapRes.value)) < 0) {
        quickSavePending = false;
        emit sendEvent(EventError, ErrorCapture);
    }
}

void ZxUCamera::onCurSnapResIndexChanged(int index) {
    // With separate lists the snapshot index follows the preview index, so a choice made here is
    // ignored.
    if (index < 0 || !handle || !sameSnapList) return;
    curParams.snapRes.value = index;
}

void ZxUCamera::sendPreviewFailure() {
    emit sendEvent(EventError, ErrorPreviewRes);
}

void ZxUCamera::onCurPreviewResIndexChanged(int index) {
    if (index < 0 || !handle || index == curParams.previewRes.value) return;
    curParams.previewRes.value = index;
    if (!sameSnapList) curParams.snapRes.value = index;
    // Rectangles and panels are updated only after a successful restart, because they read the new
    // size from the camera.
    if (!restartAfterResize(index)) return sendPreviewFailure();
    reCalAuxRect();
    emit sendEvent(EventPreviewResChanged, 0);
    if (triggerMode == 1) {
        // No live frame may follow by itself in trigger mode, so the resized buffer is shown at
        // once.
        doImageShow(frameBuf.data(), frameHeader.biWidth, frameHeader.biHeight);
        if (g_mw && g_mw->curView()) g_mw->curView()->fitWindow();
        if (hasLines() && (device.model->flag & ucam::kTriggerExternal)) {
            triggerState = TriggerSequence;
            // Trigger source, frames per trigger and exposure time are sent again after the
            // restart, from the values kept in curParams.
            g_lib->Vandrelcam_IoControl(handle, 0, ucam::kIoSetTriggerSource,
                                        int(curParams.triggerSource.value), nullptr);
            g_lib->Vandrelcam_IoControl(handle, 0, ucam::kIoSetFramesPerTrigger,
                                        int(curParams.triggerNumber.value), nullptr);
            g_lib->Vandrelcam_put_ExpoTime(handle, unsigned(curParams.triggerTime.value));
        }
    }
    streamClock.restart();
}

// Stop, new size, buffer and corrector for it, start again; false when a
// step failed (the camera then stays stopped).
bool ZxUCamera::restartAfterResize(int index) {
    // The size is changed only on a stopped stream: when the stop fails, the condition below ends
    // the method before the new size is sent.
    const HRESULT stopped = g_lib->Vandrelcam_Stop(handle);
    totalFrames = 0;
    shownFrames = 0;
    unsigned w = 0, h = 0;
    if (stopped < 0 || g_lib->Vandrelcam_put_eSize(handle, unsigned(index)) < 0 ||
        g_lib->Vandrelcam_get_Size(handle, &w, &h) < 0)
        return false;
    // Buffer and rate limit must match the new size before the stream starts again.
    setFrameSize(int(w), int(h));
    applyFrameRateLimit();
    dropDfc();  // the dark frame no longer fits
    return g_lib->Vandrelcam_StartPullModeWithCallback(handle, &orvixCamCallback, this) >= 0;
}

CameraParam* ZxUCamera::loadParamsCfg() {
    if (!handle || !device.model) return nullptr;
    auto* record = new CameraParam(ucamBuildParams(handle, *device.model));
    // The defaults are copied before the stored values are laid over the record, so defParams
    // holds what the camera reported.
    defParams = *record;
    loadParams(device.displayname, record);
    // Set after loading, so the capability bits come from the model and never from stored
    // settings. The focus position below is read from the camera for the same reason.
    record->ioCaps.value = static_cast<long long>(device.model->flag);
    if (record->focus.enabled) {
        int position = 0;
        if (g_lib->Vandrelcam_get_Option(handle, ucam::kOptFocus, &position) >= 0)
            record->focus.value = position;
    }
    // The lists count as the same when the model has as many still as preview sizes. Otherwise the
    // snapshot index is tied to the preview index.
    sameSnapList = device.model->preview == device.model->still;
    if (!sameSnapList) record->snapRes.value = record->previewRes.value;
    curParams = *record;
    return record;
}

void ZxUCamera::setParams(CameraParam* params) {
    // Ownership is taken before the checks, so the record is freed on the early return as well.
    std::unique_ptr<CameraParam> owned(params);
    if (!handle || !owned) return;
    ucamApplyParams(handle, *owned);
}

namespace {

// A read-back keeps the slot's value when the camera answers with an error.
template <typename T, typename Read>
void readBack(Read read, stParam& into) {
    // T has to be the exact type the getter writes; the value is widened only after a successful
    // read.
    T value{};
    if (read(&value) >= 0) into.value = static_cast<long long>(value);
}

}  // namespace

void ZxUCamera::saveParamsCfg() {
    if (!handle) return;
    CameraParam& c = curParams;
    HVandrelcam hd = handle;
    readBack<int>([hd](int* v) { return g_lib->Vandrelcam_get_AutoExpoEnable(hd, v); }, c.autoExp);
    readBack<unsigned short>(
        [hd](unsigned short* v) { return g_lib->Vandrelcam_get_AutoExpoTarget(hd, v); },
        c.expTarget);
    readBack<unsigned short>(
        [hd](unsigned short* v) { return g_lib->Vandrelcam_get_ExpoAGain(hd, v); }, c.expGain);
    int temperature = 0, tint = 0;
    if (g_lib->Vandrelcam_get_TempTint(handle, &temperature, &tint) >= 0) {
        c.wbTemp.value = temperature;
        c.wbTint.value = tint;
    }
    const struct {
        HRESULT (*get)(HVandrelcam, int*);
        stParam CameraParam::*slot;
    } reads[] = {
        {g_lib->Vandrelcam_get_Hue, &CameraParam::hue},
        {g_lib->Vandrelcam_get_Saturation, &CameraParam::saturation},
        {g_lib->Vandrelcam_get_Brightness, &CameraParam::brightness},
        {g_lib->Vandrelcam_get_Contrast, &CameraParam::contrast},
        {g_lib->Vandrelcam_get_Gamma, &CameraParam::gamma},
        {g_lib->Vandrelcam_get_HZ, &CameraParam::powerFreq},
        {g_lib->Vandrelcam_get_VFlip, &CameraParam::vFlip},
        {g_lib->Vandrelcam_get_HFlip, &CameraParam::hFlip},
        {g_lib->Vandrelcam_get_Chrome, &CameraParam::mono},
        {g_lib->Vandrelcam_get_Mode, &CameraParam::binSkip},
    };
    // Speed is read apart from the table because its getter writes an unsigned short, while the
    // table's getters write an int.
    readBack<unsigned short>([hd](unsigned short* v) { return g_lib->Vandrelcam_get_Speed(hd, v); },
                             c.frameSpeed);
    for (const auto& r : reads) readBack<int>([hd, &r](int* v) { return r.get(hd, v); }, c.*r.slot);
    saveParams(device.displayname);
    // The flips were read back above, so the rectangles are converted with the camera's current
    // orientation before they are written.
    reCalAuxRect();
    unsigned w = 0, h = 0;
    if (g_lib->Vandrelcam_get_Size(handle, &w, &h) < 0 || w < 1 || h < 1) return;
    const QByteArray group = cameraSettingsGroup(QString::fromUtf8(device.displayname));
    const struct {
        const QRect& rect;
        const char* keys[4];
    } rects[] = {
        {wbRect, {"WBRectLeftP", "WBRectTopP", "WBRectRightP", "WBRectBottomP"}},
        {expRect, {"ExpRectLeftP", "ExpRectTopP", "ExpRectRightP", "ExpRectBottomP"}},
    };
    for (const auto& r : rects) {
        if (r.rect.isNull()) continue;
        // Right and bottom are stored one past the last pixel: a right edge of 1119 is written as
        // 1120, and loadAuxRect subtracts the one again.
        const long long values[4] = {r.rect.left(), r.rect.top(), r.rect.right() + 1LL,
                                     r.rect.bottom() + 1LL};
        for (int i = 0; i < 4; ++i) cfgWrite(group.constData(), r.keys[i], values[i]);
    }
}

void ZxUCamera::onAuxRectChanged(const QRect& rect, eAuxRectType type) {
    if (!handle) return;
    unsigned w = 0, h = 0;
    g_lib->Vandrelcam_get_Size(handle, &w, &h);
    // The view rectangle is kept as given and only the camera gets the converted one. With a
    // horizontal flip and a width of 1920, view columns 100 to 299 become 1620 to 1820, the right
    // edge exclusive.
    const OrvixcamRect sensor = ucamViewToSensor(rect, int(w), int(h), curParams.hFlip.value != 0,
                                                 curParams.vFlip.value != 0);
    if (type == AuxRectWhiteBalance) {
        wbRect = rect;
        g_lib->Vandrelcam_put_AWBAuxRect(handle, &sensor);
    } else if (type == AuxRectExposure) {
        expRect = rect;
        g_lib->Vandrelcam_put_AEAuxRect(handle, &sensor);
    }
}

void ZxUCamera::reCalAuxRect() {
    if (!handle) return;
    unsigned w = 0, h = 0;
    g_lib->Vandrelcam_get_Size(handle, &w, &h);
    const bool hf = curParams.hFlip.value != 0, vf = curParams.vFlip.value != 0;
    OrvixcamRect exposure{}, balance{};
    // The camera's rectangles are the reference here. A failed read keeps the former view
    // rectangle, and the signal is sent either way.
    if (g_lib->Vandrelcam_get_AEAuxRect(handle, &exposure) >= 0)
        expRect = ucamSensorToView(exposure, int(w), int(h), hf, vf);
    if (g_lib->Vandrelcam_get_AWBAuxRect(handle, &balance) >= 0)
        wbRect = ucamSensorToView(balance, int(w), int(h), hf, vf);
    emit auxRectChanged();
}

void ZxUCamera::loadAuxRect() {
    if (!handle || device.displayname[0] == '\0') return;
    unsigned uw = 0, uh = 0;
    g_lib->Vandrelcam_get_Size(handle, &uw, &uh);
    const long long w = uw, h = uh;
    // The default is a centred region of 320 x 240: for 1920 x 1080 it runs from 800, 420 to 1120,
    // 660, with right and bottom exclusive.
    const long long left = (w - 320) / 2, top = (h - 240) / 2;
    const long long defaults[4] = {left, top, left + 320, top + 240};
    const long long limits[4] = {w, h, w, h};
    const QByteArray group = cameraSettingsGroup(QString::fromUtf8(device.displayname));
    const char* const keys[2][4] = {
        {"WBRectLeftP", "WBRectTopP", "WBRectRightP", "WBRectBottomP"},
        {"ExpRectLeftP", "ExpRectTopP", "ExpRectRightP", "ExpRectBottomP"},
    };
    QRect* rects[2] = {&wbRect, &expRect};
    for (int r = 0; r < 2; ++r) {
        long long v[4];
        for (int i = 0; i < 4; ++i)
            v[i] = cfgRead(group.constData(), keys[r][i], defaults[i], 0, limits[i]);
        *rects[r] = QRect(QPoint(int(v[0]), int(v[1])), QPoint(int(v[2] - 1), int(v[3] - 1)));
    }
    // Passing the loaded rectangles through the slot sends them to the camera with the current
    // flips applied.
    onAuxRectChanged(wbRect, AuxRectWhiteBalance);
    onAuxRectChanged(expRect, AuxRectExposure);
}

void ZxUCamera::getRects(QRect& exposure, QRect& whiteBalance) {
    exposure = expRect;
    whiteBalance = wbRect;
}

void ZxUCamera::onPanelHideStatusChanged(int type) {
    if (type == AuxRectWhiteBalance || type == AuxRectExposure) reCalAuxRect();
}

void ZxUCamera::onLevelChanged(ushort* low, ushort* high) {
    if (!handle || !low || !high) return;
    g_lib->Vandrelcam_put_LevelRange(handle, low, high);
}

void ZxUCamera::onHistDftClicked(bool) {
    if (!handle) return;
    static ushort low[4] = {0, 0, 0, 0};
    // The full 8-bit range for all four entries, announced to the panels and then set in the
    // camera.
    static ushort high[4] = {255, 255, 255, 255};
    emit histLevelChanged(low, high);
    g_lib->Vandrelcam_put_LevelRange(handle, low, high);
}

void ZxUCamera::onHistAutoClicked(bool) {
    if (!handle) return;
    g_lib->Vandrelcam_LevelRangeAuto(handle);
    ushort low[4] = {0, 0, 0, 0}, high[4] = {255, 255, 255, 255};
    g_lib->Vandrelcam_get_LevelRange(handle, low, high);
    // The signal hands out pointers to local arrays, so a receiver has to read them before this
    // call returns.
    emit histLevelChanged(low, high);
}

void ZxUCamera::onCurHistChanneltIndexChanged(int index) {
    if (!handle || index < 0) return;
    int mono = 0;
    g_lib->Vandrelcam_get_Chrome(handle, &mono);
    // A camera in mono mode reports channel 4 whatever index was chosen.
    emit sendEvent(EventHistogramChannel, mono ? 4 : index);
}

void ZxUCamera::onRecordVideoClicked(bool) {
    if (!handle) return;
    unsigned w = 0, h = 0;
    // The recording takes its size from the camera and not from the frame header.
    g_lib->Vandrelcam_get_Size(handle, &w, &h);
    doRecVideo(int(w), int(h));
    emit sendEvent(EventRedrawPanel, 0);
}
