/*
 * Drives one camera from opening to closing and passes its frames on to display, recording,
 * processing and saving. Frames arrive on the capture thread in onImageCome(), wait in m_handOff,
 * and are taken by onFrameReady() on this object's thread after a queued signal. A timer meanwhile
 * copies the values the camera adjusts by itself into curParams and announces changes. Opening,
 * closing and changing the resolution each follow a fixed order, because the capture thread uses
 * the hand-over and m_capture while it runs. The last methods map exposure times to slider
 * positions.
 */
#include "camera/uvc/zx_scamera.h"

#include <QTimer>

#include "camera/uvc/exposure_code.h"
#include "common/build_constants.h"
#include "common/map_loader.h"
#include "common/window_host.h"
#include "files/raw_buffer.h"

// Must be set before openDevice(), which returns 1 while it is null.
ZXSCMOSCAMERA* ZxSCameraF::m_pSCam = nullptr;

namespace {
constexpr int kMonitorIntervalMs = 500;
// The fixed fourth argument every camera hands the processing engines.
constexpr int kProcessingBits = 8;
}  // namespace

ZxSCamera::ZxSCamera(const tagZXSCMOSDev& device, QObject* parent)
    : ZxCamera(device.name, QSize(), QSize(), parent), m_entry(device) {
    setResList({});
    setFpsInfo(QString());  // the measured text, not a fixed one
    // The snapshot always follows the preview resolution.
    sameSnapList = false;
    // Queued, because the signal is emitted on the capture thread: the image work then runs on
    // this object's thread and does not hold up capturing.
    connect(this, &ZxSCamera::frameWaiting, this, &ZxSCamera::onFrameReady, Qt::QueuedConnection);
}

ZxSCamera::~ZxSCamera() {
    closeDevice();
}

int ZxSCamera::camType() const {
    // Without a device the kind is 3, which also selects the logarithmic exposure scale further
    // down.
    return m_device ? m_device->kind() : 3;
}

bool ZxSCamera::xuCtrl() const {
    return m_device && m_device->hasExtensionUnit();
}

bool ZxSCamera::isWBSupp() const {
    return m_device && m_device->isWBSupp();
}

QString ZxSCamera::displayName() const {
    // Without a loaded text table the label is empty, so a camera named Cam shows as [Cam].
    const QString label = g_ml ? g_ml->value("ids_video") : QString();
    return label + QLatin1Char('[') + m_entry.name + QLatin1Char(']');
}

bool ZxSCamera::monitorRunning() const {
    return m_monitor && m_monitor->isActive();
}

QSize ZxSCamera::frameSize() const {
    return m_device ? m_device->getResolution() : QSize(0, 0);
}

// Returns 0 on success and 1 on failure. A camera that is already open is closed first, so calling
// it again reopens.
int ZxSCamera::openDevice() {
    closeDevice();
    if (!ZxSCameraF::m_pSCam) return 1;
    m_device.reset(ZxSCameraF::m_pSCam->createSCMOSCamera(m_entry.id));
    if (!m_device) return 1;
    // The capture thread reads both from its first frame on: they are set
    // before it starts.
    m_capture = m_device->captureObject();
    connect(m_device.get(), &ZxSCMOS::imageCome, this, &ZxSCamera::onImageCome,
            Qt::DirectConnection);
    if (!m_device->startSCMOSCamera()) return 1;
    setParams(loadParamsCfg());
    startDelivery();
    initResList();
    loadAuxRect();
    m_monitor = std::make_unique<QTimer>();
    m_monitor->setInterval(kMonitorIntervalMs);
    connect(m_monitor.get(), &QTimer::timeout, this, &ZxSCamera::onMonitor);
    m_monitor->start();
    streamClock.start();
    return 0;
}

void ZxSCamera::closeDevice() {
    if (!m_device) return;
    // The timer goes first so that no poll reaches a device being closed. Recording, processing
    // and the saving of parameters follow while the device still exists.
    m_monitor.reset();
    if (recording) stopRec();
    stopProcess();
    saveParamsCfg();
    // No frame is copied from here on; the capture thread is joined next.
    m_handOff.stop();
    m_device->stopSCMOSCamera();
    // Cleared only after the capture thread has ended, since onImageCome() reads it there without
    // a lock.
    m_capture = nullptr;
    m_device.reset();
    m_paramsLoaded = false;
    // Swapping with an empty vector gives the memory back, which clear() would not do.
    std::vector<uchar>().swap(frameBuf);
    frameHeader.biWidth = frameHeader.biHeight = 0;
    frameHeader.biSizeImage = 0;
    totalFrames = 0;
}

void ZxSCamera::startDelivery() {
    // One size serves both the frame header and the hand-over, so the width and height
    // onFrameReady() reads from the header fit the buffer it takes.
    const QSize size = frameSize();
    setFrameSize(size.width(), size.height());
    m_handOff.start(size.width(), size.height());
}

void ZxSCamera::initResList() {
    if (m_device) setResList(m_device->getSupportResolution());
}

// The frame is the capture object's converted buffer: it is swapped into
// the hand-over rather than copied when the sizes agree.
void ZxSCamera::onImageCome(void* data, int width, int height) {
    // Runs on the capture thread through the direct connection, so it should touch nothing but the
    // hand-over and the capture object.
    ZXSCMOSOC* capture = m_capture;
    const auto exchange = [capture](std::vector<uchar>& back) {
        return capture && capture->exchangeFrameBuffer(back);
    };
    if (m_handOff.offer(data, width, height, exchange)) emit frameWaiting();
}

void ZxSCamera::onFrameReady() {
    // A queued call can still arrive after closeDevice(), or find no frame to take; both cases end
    // here.
    if (!m_device || !m_handOff.take(frameBuf)) return;
    uchar* data = frameBuf.data();
    const int w = frameHeader.biWidth, h = frameHeader.biHeight;
    // The flips change the buffer in place before anything uses it, so recording, display and
    // saved images all show the same orientation.
    if (m_softVFlip && curParams.vFlip.value) vFlipData(data, w, h);
    if (m_softHFlip && curParams.hFlip.value) hFlipData(data, w, h);
    // While processing is on, the raw frame is not recorded, quick-saved or snapped here; it goes
    // to the processing engine below instead.
    if (!isProcessing() && recording) doImageRecord(data, w, h);
    doImageShow(data, w, h);
    if (autoCapOn && !capTimer) doImageAutoCap();
    if (isProcessing()) {
        pushToProcessing(data, w, h, kProcessingBits);
    } else {
        doQuickSave(data, w, h);
        doImageSnap(data, w, h);
    }
    ++totalFrames;
    measureShowFps(totalFrames);
    libFps = showFps;
}

void ZxSCamera::onCurPreviewResIndexChanged(int index) {
    // A negative index or the one already set changes nothing, so the stream is not interrupted
    // for it.
    if (index < 0 || !m_device || index == curParams.previewRes.value) return;
    curParams.previewRes.value = index;
    curParams.snapRes.value = index;
    // Delivery stops before the buffers are replaced.
    m_handOff.stop();
    m_device->setPreviewResolution(index);
    startDelivery();
    totalFrames = 0;
    loadAuxRect();
    emit sendEvent(EventPreviewResChanged, 0);
    streamClock.restart();
}

void ZxSCamera::onMonitor() {
    if (!m_device) return;
    ZxSCMOS& d = *m_device;
    const auto report = [this](stParam& slot, long now, eEvent event) {
        // An event goes out only on a change: if the slot holds 10000 and the camera reports
        // 12000, 12000 is stored and sent once, and the next poll with the same value stays
        // silent.
        if (slot.value == now) return;
        slot.value = now;
        emit sendEvent(event, int(now));
    };
    CameraParam& c = curParams;
    // With automatic exposure off, the slots are left alone and not overwritten from the camera;
    // white balance below works the same way.
    if (c.autoExp.value != 0) {
        if (c.expTime.enabled) report(c.expTime, d.getExposureTime(), EventExpTime);
        if (c.expGain.enabled) report(c.expGain, d.getGain(), EventGain);
    }
    if (c.autoWb.value != 0) {
        if (c.autoWb.enabled) report(c.wbTemp, d.getColorTempture(), EventTemperature);
        if (c.wbR.enabled) report(c.wbR, d.getWBRed(), EventRedGain);
        if (c.wbG.enabled) report(c.wbG, d.getWBGreen(), EventGreenGain);
        if (c.wbB.enabled) report(c.wbB, d.getWBBlue(), EventBlueGain);
    }
}

// ---- exposure slider -------------------------------------------------------

long long ZxSCamera::sliderScale(long long microseconds) const {
    if (camType() != 3) return microseconds;
    // Kind 3 uses a logarithmic code, which logExpTime() writes over the time in place; other
    // kinds use the microseconds directly.
    long code = static_cast<long>(microseconds);
    logExpTime(&code);
    return code;
}

void ZxSCamera::_expSliderRange(qint64 min, qint64 max, int* outMin, int* outMax) {
    if (usesBaseMapping()) return ZxCamera::_expSliderRange(min, max, outMin, outMax);
    // Positions start at 1. On the direct scale, 100 to 5000 microseconds gives positions 1 to
    // 4901. The two conversions below need the limits stored here, so the range must be set before
    // them.
    sliderMin = 1;
    sliderMax = int(sliderScale(max) - sliderScale(min) + 1);
    expMin = min;
    expMax = max;
    if (outMin) *outMin = sliderMin;
    if (outMax) *outMax = sliderMax;
}

int ZxSCamera::_real2ExpSlider(qint64 microseconds) {
    if (usesBaseMapping()) return ZxCamera::_real2ExpSlider(microseconds);
    // Counts from the scaled minimum: with a minimum of 100 on the direct scale, 600 microseconds
    // is position 501.
    return int(sliderScale(microseconds) - sliderScale(expMin) + sliderMin);
}

qint64 ZxSCamera::_expSlider2Real(int position) {
    if (usesBaseMapping()) return ZxCamera::_expSlider2Real(position);
    // The reverse step: position 501 gives 501 - 1 + 100 = 600. For kind 3 the sum is still a
    // code, and powExpTime() turns it back into a time.
    long r = static_cast<long>(position - sliderMin + sliderScale(expMin));
    if (camType() == 3) powExpTime(&r);
    return r;
}
