// How long a network camera's resolution change holds the GUI thread, on a
// scripted camera of the network-camera library's test build: the change
// itself (the size put, the camera closed, the reopen scheduled) and the
// reopen when its timer fires (opened, sized, streaming again), each the
// longest of several changes back and forth. Nothing waits for the camera
// on the GUI thread in between.
#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/app/bench_application.h"
#include "camera/base/lib_loader.h"
#include "camera/network/zx_ncamera.h"
#include "common/build_constants.h"
#include "common/map_loader.h"
#include "harness.h"
#include "shell/app_resources.h"

namespace vandrel::bench {
namespace {

void Ground() {
    EnsureProgramGround("bench_app_ncamera");
}

OrvixnamDevice FirstCamera() {
    std::vector<OrvixnamDevice> found(VANDRELNAM_MAX);
    const int n = g_lib->nam_Enum(found.data(), VANDRELNAM_MAX);
    if (n < 1) qFatal("no network camera listed");
    return found[0];
}

double Ms(const QElapsedTimer& clock) {
    return clock.nsecsElapsed() / 1e6;
}

std::string ReopenReport() {
    Ground();
    ZxNCamera camera(FirstCamera());
    if (camera.openDevice() != 0) return "the camera did not open";
    // The reopen is run by hand below, as its timer would run it.
    camera.setReopenDelayMs(60 * 1000);
    constexpr int kChanges = 20;
    double change = 0, reopen = 0;
    for (int i = 1; i <= kChanges; ++i) {
        QElapsedTimer clock;
        clock.start();
        camera.onCurPreviewResIndexChanged(i % 2);
        change = std::max(change, Ms(clock));
        clock.restart();
        QMetaObject::invokeMethod(&camera, "reopen");
        reopen = std::max(reopen, Ms(clock));
        if (!camera.isOpen()) return "the camera did not reopen";
        // Frames flow between changes, as they would.
        QElapsedTimer wait;
        wait.start();
        while (wait.elapsed() < 50) QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    camera.closeDevice();
    char text[200];
    snprintf(text, sizeof text,
             "longest of %d: the change %.2f ms, the reopen %.2f ms (target: each <= 100 ms)",
             kChanges, change, reopen);
    return text;
}

VANDREL_ISP_BENCH(NetworkReopen) {
    AddReport("network camera resolution change on the GUI thread", ReopenReport);
}

}  // namespace
}  // namespace vandrel::bench
