/*
 * Holds the parts of a camera that do not depend on its kind: the frame buffer and its header, the
 * exposure slider scale, the status texts, parameter storage and the hand-over to the dark-field
 * corrector. setFrameSize keeps header and buffer in step, and initDfc takes the capture size from
 * that header. The slider conversions rely on the range that _expSliderRange stored, so it has to
 * run before them. Results reach the panels as signals, while live frames go straight to the
 * current view.
 */
#include "camera/base/camera.h"

#include "camera/base/camera_events.h"

#include <QByteArray>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/build_constants.h"
#include "common/map_loader.h"
#include "common/window_host.h"
#include "fylmora/liveedf/edffuser/edfpro.h"
#include "fylmora/livestitch/zxprocessor.h"
#include "processing/stitch_processor_engine.h"
#include "views/view.h"

ZxCamera::ZxCamera(QObject* parent) : QObject(parent) {
    registerCameraEventTypes();
    connectProcessingSignals();
}

ZxCamera::ZxCamera(const QString& name, QSize current, QSize largest, QObject* parent)
    : QObject(parent), m_name(name), m_fpsText(QLatin1String("")) {
    resList = {current, largest};
    setFrameSize(current.width(), current.height());
    registerCameraEventTypes();
    connectProcessingSignals();
}

ZxCamera::~ZxCamera() {
    // Inside a destructor a virtual call no longer reaches a derived override, so only the base
    // version runs here; the qualified name makes that explicit.
    ZxCamera::stopRec();
    // A running engine calls back into this camera from its worker: it is
    // joined and deleted while the camera is still whole.
    if (isProcessing() && g_mw) g_mw->endProcessing();
    // Still needed after endProcessing, which is skipped when there is no main window.
    deleteEngines();
    // The timer is a child of the camera; deleting it here also detaches it, so QObject does not
    // delete it a second time.
    delete lightTimer;
    capTimer.reset();
}

void ZxCamera::setFrameSize(int width, int height) {
    frameHeader = BITMAPINFOHEADER{};
    // Negative sizes become 0, which leaves an empty buffer instead of a huge unsigned size.
    frameHeader.biWidth = std::max(width, 0);
    frameHeader.biHeight = std::max(height, 0);
    frameHeader.biSizeImage =
        static_cast<uint32_t>(frameRowBytes(frameHeader.biWidth)) * frameHeader.biHeight;
    // May reallocate, so pointers taken from frameBuf earlier must not be used afterwards.
    frameBuf.assign(frameHeader.biSizeImage, 0);
}

void ZxCamera::measureShowFps(quint64 frames) {
    if (!streamClock.isValid()) return;
    const qint64 ms = streamClock.elapsed();
    if (ms <= 0) return;
    showFps = static_cast<float>(double(frames) * 1000.0 / double(ms));
}

// Tests for null, not for empty: an empty but non-null text set through setFpsInfo still replaces
// the measured line.
QString ZxCamera::fpsInfo() const {
    if (!m_fpsText.isNull()) return m_fpsText;
    const double rate = totalFrames != 0 ? double(libFps) : 0.0;
    return QStringLiteral("%1: %2, %3: %4")
        .arg(g_ml ? g_ml->value("ids_framerate") : QString())
        .arg(rate, 0, 'f', 1)
        .arg(g_ml ? g_ml->value("ids_frame") : QString())
        .arg(totalFrames);
}

void ZxCamera::onEventUsbError() {
    emit sendEvent(EventError, ErrorDevice);
}

void ZxCamera::doImageShow(void* data, int width, int height) {
    if (!g_mw) return;
    ZxView* view = g_mw->curView();
    if (view && view->type() != ViewImage) view->present(data, width, height);
}

QSize ZxCamera::getMaxRes() const {
    QSize best(0, 0);
    for (const QSize& s : resList)
        if (s.width() > best.width()) best = s;
    return best;
}

void ZxCamera::_expSliderRange(qint64 min, qint64 max, int* outMin, int* outMax) {
    expMin = min;
    expMax = max;
    sliderMax = static_cast<int>(max / 1000.0);
    // Inverts the cubic scale at the shortest exposure and goes one step up, past the truncation.
    // For 100 to 1000000 microseconds the cube root is about 46416, giving 46 + 1 = 47; position
    // 47 stands for about 103 microseconds, while 46 would fall below the minimum.
    sliderMin =
        static_cast<int>(std::pow(double(min) * double(max) * double(max), 1.0 / 3) / 1000) + 1;
    if (outMin) *outMin = sliderMin;
    if (outMax) *outMax = sliderMax;
}

int ZxCamera::_real2ExpSlider(qint64 t) {
    // Without a range of at least one millisecond sliderMax is 0, and the division below would
    // fail.
    if (sliderMax <= 0) return sliderMin;
    const int p = static_cast<int>(sliderMax * std::pow(double(t) / (1000.0 * sliderMax), 1.0 / 3));
    return std::min(std::max(p, sliderMin), sliderMax);
}

qint64 ZxCamera::_expSlider2Real(int p) {
    // Both ends return the exact limits, which the truncated cubic formula would miss.
    if (p == sliderMin) return expMin;
    if (p == sliderMax || sliderMax <= 0) return expMax;
    const double x = double(p) / sliderMax;
    // Time grows with the cube of the position, giving fine steps at short exposures: with
    // sliderMax 1000, position 500 is 0.125 of the range, 125000 microseconds.
    const qint64 t = static_cast<qint64>(x * x * sliderMax * 1000.0 * x);
    return std::min(std::max(t, expMin), expMax);
}

QString ZxCamera::tempInfo(bool withLabel) const {
    const float t = getTemp();
    if (t == kNoTemperature) return QString();
    const QString label =
        withLabel && g_ml ? g_ml->value("ids_stemp") + QStringLiteral(": ") : QString();
    return QStringLiteral("%1%2%3").arg(label, QString::number(t, 'f', 1),
                                        g_ml ? g_ml->value("ids_ucelsius") : QString());
}

void ZxCamera::saveParams(const char* group) const {
    const QByteArray g = cameraSettingsGroup(QString::fromLatin1(group));
    // k.slot is a pointer to a CameraParam member; loadParams walks the same table, so keys and
    // slots match in both directions.
    for (const StoredParamKey& k : kStoredParamKeys)
        cfgWrite(g.constData(), k.key, (curParams.*k.slot).value);
}

void ZxCamera::loadParams(const char* group, CameraParam* params) const {
    if (!params) return;
    const QByteArray g = cameraSettingsGroup(QString::fromLatin1(group));
    for (const StoredParamKey& k : kStoredParamKeys) {
        stParam& slot = params->*k.slot;
        slot.value = cfgRead(g.constData(), k.key, slot.value, slot.minimum, slot.maximum);
    }
}

QImage ZxCamera::createImage(const void* data, int width, int height, QImage::Format format) {
    if (!data || width <= 0 || height <= 0) return QImage();
    QImage image(width, height, format);
    if (image.isNull()) return image;
    // Source rows are padded to 4 bytes: 5 pixels of 24 bits take 15 bytes and occupy 16. The
    // caller's buffer must hold this stride times the height.
    const int stride = (width * image.depth() + 31) / 32 * 4;
    const auto* src = static_cast<const uchar*>(data);
    if (stride == image.bytesPerLine()) {
        std::memcpy(image.bits(), src, static_cast<size_t>(stride) * height);
    } else {
        const int row = std::min(stride, static_cast<int>(image.bytesPerLine()));
        for (int y = 0; y < height; ++y)
            std::memcpy(image.scanLine(y), src + static_cast<size_t>(stride) * y, row);
    }
    return image;
}

bool ZxCamera::initDfc(int frames) {
    if (!dfc) dfc = std::make_unique<ZxDfc>();
    return dfc->initDfc(width(), height(), frames, &ZxCamera::dfcCaptureCallback, this);
}

// Without data, a and b are progress numbers; with data they are the frame's dimensions at three
// bytes per pixel. The two-argument calls below pick the signal of the same name, not this
// function.
void ZxCamera::dfcCaptureCallback(void* context, int a, int b, void* data) {
    auto* self = static_cast<ZxCamera*>(context);
    if (!data) {
        emit self->dfcCaptureCallback(a, b);
        return;
    }
    // The corrector hands out its own frame; a copy goes back so that it
    // owns what it is given.
    const std::vector<uchar> copy(static_cast<const uchar*>(data),
                                  static_cast<const uchar*>(data) + static_cast<size_t>(3) * a * b);
    if (self->dfc) self->dfc->setDfcData(copy.data());
    emit self->dfcCaptureCallback(0, 0);
}

void ZxCamera::dropDfc() {
    if (!dfc) return;
    dfc.reset();
    emit sendEvent(EventDfcLost, 0);
}
