// Timed capture: an image at a fixed interval (or every frame) until a count
// or a total time is reached, with a light switched on shortly before each
// image when a compensation time is set.
#include <QTimer>
#include <cmath>

#include "camera/base/camera.h"
#include "common/build_constants.h"
#include "common/map_loader.h"
#include "common/window_host.h"

namespace {
int toMs(double seconds) {
    return seconds > 0 ? static_cast<int>(std::lround(std::min(seconds, 2e6) * 1000.0)) : 0;
}
// The light goes off twice the compensation after it went on; at or past
// the interval that is after the next light-on, so images would be taken in
// the dark. Without an interval no light is switched.
bool lightFitsInterval(double intervalSeconds, double lightSeconds) {
    const int interval = toMs(intervalSeconds);
    return interval == 0 || 2 * toMs(lightSeconds) < interval;
}
}  // namespace

ZxCamera::CaptureSchedule ZxCamera::captureSchedule() const {
    CaptureSchedule s;
    if (!g_mw) return s;
    s.count = g_mw->getCaptureNum();
    s.interval = g_mw->getCaptureTime();
    s.total = g_mw->getCaptureTotalTime();
    s.lightComp = g_mw->getCaptureCompTime();
    return s;
}

void ZxCamera::enableAutoCapture(bool on) {
    if (on == autoCapOn) return;
    if (on) {
        const CaptureSchedule schedule = captureSchedule();
        if (!lightFitsInterval(schedule.interval, schedule.lightComp)) {
            // Refused: the series ends before its first image.
            emit imageAutoCaptured(QImage());
            return;
        }
    }
    autoCapOn = on;
    ++m_capSeries;
    if (!on) {
        m_capImages.reset();
        delete lightTimer;
        lightTimer = nullptr;
        capTimer.reset();
        return;
    }
    capCount = 0;
    capElapsed = 0;
    m_capImages = ZxImagePool::create(std::size_t(256) << 20);
    m_capElapsedMs = 0;
    m_capClock.start();
    const CaptureSchedule schedule = captureSchedule();
    m_capIntervalMs = toMs(schedule.interval);
    m_lightComp = schedule.lightComp;
    // Without an interval every frame is an image (the camera kind calls
    // doImageAutoCap for each).
    if (m_capIntervalMs == 0 || capTimer) return;
    capTimer = std::make_unique<QTimer>();
    capTimer->setTimerType(Qt::PreciseTimer);
    capTimer->setInterval(m_capIntervalMs);
    connect(capTimer.get(), &QTimer::timeout, this, &ZxCamera::doImageAutoCap);
    if (m_lightComp > 0) {
        const quint64 series = m_capSeries;
        QTimer::singleShot(std::max(0, m_capIntervalMs - toMs(m_lightComp)), Qt::PreciseTimer, this,
                           [this, series] {
                               if (series == m_capSeries) setupLightTimer();
                           });
    }
    capTimer->start();
}

qint64 ZxCamera::autoCapElapsedMs() const {
    // A series without a timer and with a total time counts by the clock, so
    // it ends by time too.
    if (!capTimer && m_capClock.isValid()) return m_capClock.elapsed();
    return m_capElapsedMs;
}

void ZxCamera::doImageAutoCap() {
    if (!autoCapOn) return;
    const CaptureSchedule schedule = captureSchedule();
    const int n = schedule.count;
    const qint64 total = toMs(schedule.total);
    const qint64 i = capTimer ? capTimer->interval() : 0;
    if (!capTimer) m_capElapsedMs = autoCapElapsedMs();
    bool due;
    if (total > 0 && m_capElapsedMs < total - i)
        due = true;
    else if (n > 0)
        due = capCount < n;
    else
        due = total <= 0;
    if (!due) {
        emit imageAutoCaptured(QImage());
        return;
    }
    ++capCount;
    m_capElapsedMs += i;
    capElapsed = static_cast<int>(m_capElapsedMs / 1000);
    emit imageAutoCaptured(m_capImages->copyOf(frameBuf.data(), frameBuf.size(),
                                               frameHeader.biWidth, frameHeader.biHeight,
                                               QImage::Format_RGB888));
    if ((n > 0 && capCount >= n) || (total > 0 && m_capElapsedMs >= total - i))
        emit imageAutoCaptured(QImage());
}

void ZxCamera::switchLightOffLater() {
    const quint64 series = m_capSeries;
    QTimer::singleShot(toMs(m_lightComp * 2), Qt::PreciseTimer, this, [this, series] {
        if (autoCapOn && series == m_capSeries) setLightStatus(false);
    });
}

void ZxCamera::setupLightTimer() {
    if (!autoCapOn) return;
    setLightStatus(true);
    switchLightOffLater();
    if (m_capIntervalMs != 0 && !lightTimer) {
        lightTimer = new QTimer(this);
        lightTimer->setTimerType(Qt::PreciseTimer);
        lightTimer->setInterval(m_capIntervalMs);
        connect(lightTimer, &QTimer::timeout, this, &ZxCamera::startLight);
        lightTimer->start();
    }
}

void ZxCamera::startLight() {
    if (!autoCapOn) return;
    setLightStatus(true);
    switchLightOffLater();
}

QString ZxCamera::autoCapInfo() const {
    if (!autoCapOn) return QString();
    const CaptureSchedule schedule = captureSchedule();
    const int elapsed = static_cast<int>(autoCapElapsedMs() / 1000);
    const int h = elapsed / 3600, m = elapsed % 3600 / 60, s = elapsed % 60;
    const int total = static_cast<int>(schedule.total);
    QString text;
    if (schedule.total > 0)
        text = QString::asprintf("%d; %02d:%02d:%02d/%02d:%02d", capCount, h, m, s, total / 3600,
                                 total % 3600 / 60);
    else if (schedule.count > 0)
        text = QString::asprintf("%d/%d; %02d:%02d:%02d", capCount, schedule.count, h, m, s);
    else
        text = QString::asprintf("%d; %02d:%02d:%02d", capCount, h, m, s);
    return (g_ml ? g_ml->value("ids_dspz") : QString()) + QStringLiteral(": ") + text;
}
