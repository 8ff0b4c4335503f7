// Video recording through the network-camera library's writer, for every
// camera kind.
#include <QMutexLocker>
#include <algorithm>
#include <cmath>

#include "camera/base/camera.h"
#include "camera/base/lib_loader.h"
#include "common/build_constants.h"
#include "common/map_loader.h"
#include "common/time_units.h"
#include "common/window_host.h"

namespace {
// The writer's bit rate and quality, as every recording passes them.
constexpr int kVideoBitrate = 10000000;
constexpr int kVideoQuality = 100;

// The frames the writer could not take, as the status texts tell them.
QString droppedText(quint32 dropped) {
    return QStringLiteral("%1: %2")
        .arg(g_ml ? g_ml->value("ids_recorddrop") : QString())
        .arg(dropped);
}
}  // namespace

int ZxCamera::writerFps() const {
    // A camera slower than one frame a second still gets a valid rate, and a
    // recording started before the first measurement uses the library's.
    const float rate = showFps > 0.0f && std::isfinite(showFps) ? showFps : libFps;
    if (!std::isfinite(rate)) return 1;
    return static_cast<int>(std::max(1.0, std::min(1000.0, std::round(double(rate)))));
}

QString ZxCamera::videoName() const {
    return g_mw ? g_mw->getSaveFileName(true) : QString();
}

void ZxCamera::doRecVideo(int width, int height) {
    if (recording) {
        stopRec();
        return;
    }
    const QString path = videoName();
    if (path.isEmpty()) return;  // the main window has told why
    void* handle = nullptr;
    if (g_lib && g_lib->nam_OpenVideo)
        handle = g_lib->nam_OpenVideo(width, height, writerFps(), kVideoBitrate, kVideoQuality,
                                      path.toUtf8().constData(), 0);
    if (!handle) {
        emit startedRecVideo(1);
        return;
    }
    {
        QMutexLocker lock(&videoMutex);
        videoHandle = handle;
        recordStart = QTime::currentTime();
        recordClock.start();
        lastStamp = -1;
        recordDropped = 0;
        recording = true;
    }
    videoPath = path;
    emit startedRecVideo(0);
}

void ZxCamera::stopRec() {
    QMutexLocker lock(&videoMutex);
    recording = false;
    if (!videoHandle) return;
    // A file the writer could not complete is told as a failed recording.
    const bool complete = g_lib && g_lib->nam_CloseVideo &&
                          g_lib->nam_CloseVideo(static_cast<HOrvixnamVideo>(videoHandle)) == 0;
    videoHandle = nullptr;
    const QString info = recordDropped == 0
                             ? videoPath
                             : QStringLiteral("%1 (%2)").arg(videoPath, droppedText(recordDropped));
    emit stopedRecVideo(complete ? 0 : 1, info);
}

void ZxCamera::doImageRecord(void* data, int, int) {
    QMutexLocker lock(&videoMutex);
    if (!recording || !videoHandle || !data || !g_lib || !g_lib->nam_WriteVideo) return;
    const qint64 stamp = lastStamp < 0 ? 0 : std::max(recordClock.elapsed(), lastStamp + 1);
    lastStamp = stamp;
    if (g_lib->nam_WriteVideo(static_cast<HOrvixnamVideo>(videoHandle), data,
                              static_cast<uint32_t>(stamp)) != 0)
        ++recordDropped;
}

QString ZxCamera::recordInfo() const {
    if (!recording || !recordClock.isValid()) return QString();
    unsigned h = 0, m = 0, s = 0, ms = 0, us = 0;
    formatTime(static_cast<unsigned long long>(recordClock.elapsed()) * 1000ULL, h, m, s, ms, us);
    const QString time = QString::asprintf(
        "%s: %.2d:%.2d:%.2d", (g_ml ? g_ml->value("ids_record") : QString()).toUtf8().constData(),
        int(h), int(m), int(s));
    return recordDropped == 0 ? time : time + QStringLiteral(", ") + droppedText(recordDropped);
}
