/*
 * Drives one network camera through a library handle, where a null handle means closed. openDevice
 * reads the parameters, sizes the frame buffer, starts streaming and connects the event signal;
 * from then on onEventCome pulls frames or passes changed parameters to the panels. A resolution
 * change closes the device and leaves the rest to a timer, whose reopen repeats the opening but
 * keeps the parameters held. The buffer, the size in frameHeader and the handle have to agree, so
 * frames that do not fit are dropped.
 */
#include "camera/network/zx_ncamera.h"

#include <QMutexLocker>
#include <algorithm>
#include <memory>
#include <new>

#include "camera/base/lib_loader.h"
#include "camera/base/record_text.h"
#include "camera/network/zx_ncamera_rect.h"
#include "camera/network/zx_ncamera_swap.h"
#include "common/build_constants.h"
#include "common/camera_param_store.h"
#include "common/map_loader.h"
#include "common/window_host.h"

namespace {

// A resolution change leaves the camera closed this long before reopening.
constexpr int kReopenDelayMs = 5000;
// The default white-balance rectangle, centred.
constexpr int kWbRectWidth = 320;
constexpr int kWbRectHeight = 240;

}  // namespace

ZxNCamera::ZxNCamera(const OrvixnamDevice& record, QObject* parent)
    : ZxCamera(parent), device(record) {
    // One resolution change gives one attempt to reopen; a failed attempt is reported, not
    // repeated.
    m_reopen.setSingleShot(true);
    m_reopen.setInterval(kReopenDelayMs);
    connect(&m_reopen, &QTimer::timeout, this, &ZxNCamera::reopen);
}

ZxNCamera::~ZxNCamera() {
    closeDevice();
}

QString ZxNCamera::recordName() const {
    return recordText(device.name);
}

QByteArray ZxNCamera::groupName() const {
    return recordName().toUtf8();
}

QString ZxNCamera::displayName() const {
    const QString label = g_ml ? g_ml->value("ids_video") : QString();
    return label + QLatin1Char('[') + recordName() + QLatin1Char(']');
}

bool ZxNCamera::isWBSupp() const {
    return isOpen() && curParams.mono.enabled;
}

// Read from the device record, so the answer is the same whether the camera is open or closed.
bool ZxNCamera::isWBROISupp() const {
    return (device.capabilities & VANDRELNAM_CAP_WB_RECT) != 0;
}

// On failure, a closed camera included, both outputs keep what the caller put there, so callers
// start them at 0 and may skip their own handle test.
bool ZxNCamera::frameSize(int& width, int& height) const {
    int32_t w = 0, h = 0;
    if (!handle || g_lib->nam_get_Size(handle, &w, &h) != 0) return false;
    width = w;
    height = h;
    return true;
}

// The library copies whole frames of the camera's size into the buffer, so
// a size it cannot tell or a buffer that cannot be had ends the open rather
// than leave a buffer too small for the next frame.
bool ZxNCamera::allocateFrame() {
    int w = 0, h = 0;
    if (!frameSize(w, h) || w <= 0 || h <= 0) return false;
    try {
        setFrameSize(w, h);
    } catch (const std::bad_alloc&) {
        // Takes the failed size back, so that no size is held for which there is no buffer.
        setFrameSize(0, 0);
        return false;
    }
    return true;
}

int ZxNCamera::startStreaming() {
    return g_lib->nam_StartPullModeWithCallback(handle, g_mw);
}

int ZxNCamera::openDevice() {
    closeDevice();
    if (!g_lib) return 1;
    handle = g_lib->nam_Open(&device);
    if (!handle) return 1;
    // The record lands in defParams and curParams; the copy is not needed.
    const std::unique_ptr<CameraParam> loaded(loadParamsCfg());
    if (!allocateFrame()) {
        g_lib->nam_Close(handle);
        handle = nullptr;
        return 1;
    }
    const int started = startStreaming();
    if (started != 0) {
        emit sendEvent(EventError, ErrorOpen);
        return started;
    }
    // The same object may be opened many times. A unique connection keeps each event from arriving
    // twice, which would pull and count every frame double.
    connect(this, &ZxCamera::eventOccurred, this, &ZxNCamera::onEventCome, Qt::UniqueConnection);
    initResList();
    loadWbRect();
    streamClock.start();
    return 0;
}

void ZxNCamera::closeDevice() {
    // A reopen still waiting belongs to the camera being closed.
    m_reopen.stop();
    if (!handle) return;
    // Ending a recording is a call on the handle, and processing is fed from the frame buffer, so
    // both stop before either is released.
    stopRec();
    stopProcess();
    g_lib->nam_Close(handle);
    handle = nullptr;
    // Swapping with an empty vector gives the memory back, where clear would keep the capacity.
    std::vector<uchar>().swap(frameBuf);
    totalFrames = 0;
}

// Just notes the request, whatever the argument; onFrame hands frames to doQuickSave, but not
// while processing runs.
void ZxNCamera::enableQuickSave(bool) {
    if (handle) quickSavePending = true;
}

void ZxNCamera::onCaptureImageClicked(bool) {
    if (handle) snapPending = true;
}

void ZxNCamera::onSliderPressed() {
    // While this is set onParaChanged drops the camera's reports, so they cannot move a slider the
    // user is dragging.
    sliderHeld = true;
}

void ZxNCamera::onSliderReleased() {
    sliderHeld = false;
}

void ZxNCamera::getRects(QRect&, QRect& whiteBalance) {
    whiteBalance = m_wbRect;
}

void ZxNCamera::initResList() {
    if (!handle) return;
    resList.clear();
    OrvixnamResolution res{};
    // A negative result counts as no resolutions, and a count above the size of the record's
    // arrays is cut to it.
    const int count =
        std::clamp<int>(g_lib->nam_get_Resolution(&device, &res), 0, VANDRELNAM_MAX_RESOLUTION);
    for (int i = 0; i < count; ++i) resList.append(QSize(res.width[i], res.height[i]));
}

// ---- Events -------------------------------------------------------------

void ZxNCamera::onEventCome(uint event, uint param) {
    switch (event) {
        case VANDRELNAM_EVENT_ERROR:
            onEventUsbError();
            break;
        case VANDRELNAM_EVENT_IMAGE:
            onFrame();
            break;
        case VANDRELNAM_EVENT_PARA:
            onParaChanged(int(param));
            break;
        default:
            break;
    }
}

void ZxNCamera::onFrame() {
    if (!handle) return;
    // The library copies a whole frame of the camera's size: a size that
    // changed gets a buffer that fits before the copy.
    int32_t w = 0, h = 0;
    if (frameSize(w, h) && (w != frameHeader.biWidth || h != frameHeader.biHeight) &&
        !allocateFrame())
        return;
    if (frameBuf.empty()) return;
    // Asks for 24 bits a pixel. The call also writes the size of the frame it delivered into w and
    // h.
    if (g_lib->nam_PullImage(handle, frameBuf.data(), 24, &w, &h) != 0) return;
    // The size may have changed between the query and the pull; such a frame is dropped before it
    // is counted.
    if (w != frameHeader.biWidth || h != frameHeader.biHeight) return;
    ++totalFrames;
    measureShowFps(totalFrames);
    libFps = showFps;
    uchar* data = frameBuf.data();
    // Works in place and comes before all uses of the frame, so display, capture and processing
    // see the same byte order.
    ncam::swapRedBlue(data, w, h);
    doImageShow(data, w, h);
    if (autoCapOn && !capTimer) doImageAutoCap();
    // While processing runs it takes the frame alone; snapshot and quick save are not served from
    // it.
    if (isProcessing()) {
        pushToProcessing(data, w, h, 8);
        return;
    }
    doImageSnap(data, w, h);
    doQuickSave(data, w, h);
}

void ZxNCamera::onParaChanged(int id) {
    if (!handle || sliderHeld) return;
    const ncam::ParamId* p = ncam::findParamId(id);
    if (!p || p->event == ncam::kNoEvent) return;
    // The event carries just the parameter's number, so its value is read from the camera.
    const int v = getPara(id);
    if (id == 1) curParams.expTime.value = v;
    emit sendEvent(eEvent(p->event), v);
}

// ---- Resolution -----------------------------------------------------------

void ZxNCamera::onCurPreviewResIndexChanged(int index) {
    // Choosing the current index again must not cost a close and a reopen.
    if (index < 0 || !handle || index == curParams.previewRes.value) return;
    curParams.previewRes.value = index;
    curParams.snapRes.value = index;
    // Needs the open handle, so it comes before closeDevice.
    putPara(ncam::kIdResolution, index);
    // closeDevice stops m_reopen, so the timer has to be started after it; the other way round the
    // reopen would be cancelled.
    closeDevice();
    // The camera needs a while before it takes the reopen; the GUI goes on.
    m_reopen.start();
}

// Unlike openDevice this does not load the parameters again, so the resolution index just chosen
// stays in curParams.
void ZxNCamera::reopen() {
    m_reopen.stop();
    if (handle || !g_lib) return;
    handle = g_lib->nam_Open(&device);
    // The tests run in order and stop at the first failure, so the handle may or may not be open
    // when the cleanup starts.
    if (!handle || !allocateFrame() || startStreaming() != 0) {
        if (handle) g_lib->nam_Close(handle);
        handle = nullptr;
        std::vector<uchar>().swap(frameBuf);
        emit sendEvent(EventError, ErrorPreviewRes);
        return;
    }
    connect(this, &ZxCamera::eventOccurred, this, &ZxNCamera::onEventCome, Qt::UniqueConnection);
    totalFrames = 0;
    reReadWbRect();
    putPara(ncam::kIdMono, int(curParams.mono.value));
    emit sendEvent(EventPreviewResChanged, 0);
    streamClock.restart();
}

// ---- Recording ------------------------------------------------------------

void ZxNCamera::onRecordVideoClicked(bool) {
    if (!handle) return;
    int w = 0, h = 0;
    // A size that cannot be read stays 0 by 0, which makes no difference: doRecVideo ignores its
    // arguments.
    frameSize(w, h);
    doRecVideo(w, h);
    emit sendEvent(EventRedrawPanel, 0);
}

void ZxNCamera::doRecVideo(int, int) {
    // One entry both starts and stops: a call during a recording ends it.
    if (recording) {
        stopRec();
        return;
    }
    if (!handle) return;
    const QString path = videoName();
    if (path.isEmpty()) return;  // the main window has told why
    // A recorder the camera could not start is told as such, not as a
    // recording that never writes.
    if (g_lib->nam_Record(handle, path.toUtf8().constData()) != 0) {
        emit startedRecVideo(1);
        return;
    }
    {
        // The start time, the clock and the flag change under one lock, so code holding videoMutex
        // sees them together.
        QMutexLocker lock(&videoMutex);
        recordStart = QTime::currentTime();
        recordClock.start();
        recording = true;
    }
    videoPath = path;
    emit startedRecVideo(0);
}

void ZxNCamera::stopRec() {
    {
        // The lock covers just the flag and is released before the library call and the signal, so
        // a slot that takes videoMutex cannot deadlock. A second call finds the flag cleared and
        // emits nothing.
        QMutexLocker lock(&videoMutex);
        if (!recording) return;
        recording = false;
    }
    // A null path ends the camera's recording.
    if (handle) g_lib->nam_Record(handle, nullptr);
    emit stopedRecVideo(0, videoPath);
}

// ---- White-balance rectangle ----------------------------------------------

void ZxNCamera::loadWbRect() {
    int w = 0, h = 0;
    if (recordName().isEmpty() || !frameSize(w, h)) return;
    const QByteArray group = cameraSettingsGroup(QString::fromLatin1(groupName()));
    // For a 1920 by 1080 frame this gives left 800 and top 420, so the default right and bottom
    // are 1120 and 660.
    const int left0 = (w - kWbRectWidth) / 2, top0 = (h - kWbRectHeight) / 2;
    const long long left = cfgRead(group.constData(), "WBRectLeftP", left0, 0, w);
    const long long top = cfgRead(group.constData(), "WBRectTopP", top0, 0, h);
    const long long right = cfgRead(group.constData(), "WBRectRightP", left0 + kWbRectWidth, 0, w);
    const long long bottom =
        cfgRead(group.constData(), "WBRectBottomP", top0 + kWbRectHeight, 0, h);
    // The settings hold right and bottom as one past the edge, while QRect's corner points are
    // inclusive. Left 800 and right 1120 become columns 800 to 1119, a width of 320.
    m_wbRect = QRect(QPoint(int(left), int(top)), QPoint(int(right) - 1, int(bottom) - 1));
}

void ZxNCamera::onAuxRectChanged(const QRect& rect, eAuxRectType type) {
    int w = 0, h = 0;
    if (!frameSize(w, h) || type != AuxRectWhiteBalance) return;
    m_wbRect = rect;
    // The held rectangle stays in view coordinates; the flips are taken into account just for the
    // copy sent to the camera.
    const ncam::CameraRect c =
        ncam::viewToCamera(rect, w, h, curParams.hFlip.value != 0, curParams.vFlip.value != 0);
    putPara(ncam::kIdWbLeft, c.left);
    putPara(ncam::kIdWbTop, c.top);
    putPara(ncam::kIdWbWidth, c.width);
    putPara(ncam::kIdWbHeight, c.height);
}

// A rectangle the camera does not tell whole keeps the one held.
void ZxNCamera::reReadWbRect() {
    int w = 0, h = 0;
    if (!frameSize(w, h)) return;
    int32_t v[4] = {};
    const int ids[4] = {ncam::kIdWbLeft, ncam::kIdWbTop, ncam::kIdWbWidth, ncam::kIdWbHeight};
    bool whole = true;
    // The read stands to the left of the && so that all four are made even after one has failed;
    // whole ends true when each returned 0.
    for (int i = 0; i < 4; ++i) whole = g_lib->nam_get_Para(handle, ids[i], &v[i]) == 0 && whole;
    if (whole)
        m_wbRect = ncam::cameraToView({v[0], v[1], v[2], v[3]}, w, h, curParams.hFlip.value != 0,
                                      curParams.vFlip.value != 0);
    // Sent also when the held rectangle was kept, but not when the frame size could not be read.
    emit auxRectChanged();
}

void ZxNCamera::onPanelHideStatusChanged(int panel) {
    if (panel == 2 && handle) reReadWbRect();
}
