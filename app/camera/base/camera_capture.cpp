// Snapshots and quick save: a frame handed to the control panel, or written
// straight to the next image name with its watermark and measurements.
#include "camera/base/camera.h"
#include "common/build_constants.h"
#include "common/window_host.h"
#include "files/image_files.h"
#include "measure/exiv2_manager.h"
#include "measure/measure_manager.h"
#include "views/view.h"

void ZxCamera::doImageSnap(void* data, int width, int height) {
    if (!snapPending) return;
    snapPending = false;
    emit imageCaptured(createImage(data, width, height, QImage::Format_RGB888));
}

void ZxCamera::doQuickSave(void* data, int width, int height) {
    if (!quickSavePending) return;
    // Cleared first: a failure message runs an event loop that may bring the
    // next frame.
    quickSavePending = false;
    quickSaveFrame(createImage(data, width, height, QImage::Format_RGB888));
}

void ZxCamera::quickSaveFrame(QImage image) {
    if (!g_mw) return;
    ZxView* view = g_mw->curView();
    if (!view || view->type() != ViewVideo) return;
    const QString path = g_mw->getSaveFileName(false);
    if (path.isEmpty()) return;  // the main window has told why
    if (isFitsName(path)) {
        if (!writeFitsImage(path, image)) showSaveFailure(path);
        return;
    }
    ZxExiv2Manager* exif = ZxExiv2Manager::sharedInstance();
    exif->burnWatermark(view->getWatermark(), image);
    const qint64 preview = curParams.previewRes.value, snap = curParams.snapRes.value;
    ZxMeasureManager* manager = view->getMManager();
    const QList<ZxShape*> shapes = manager ? manager->getShapeListRef() : QList<ZxShape*>();
    if (preview == snap) {
        const bool layer = g_mw->withLayer();
        if (!layer) exif->burn(shapes, image);
        if (!writeImageFile(path, image)) {
            showSaveFailure(path);
            return;
        }
        // Measurements the file could not keep are a failed save too.
        if (layer && !exif->save(path, g_mw->getResolution(), shapes)) showSaveFailure(path);
        return;
    }
    // A still at another resolution: the shapes belong to the preview, so
    // only the calibration goes along, scaled to the still.
    if (!writeImageFile(path, image)) {
        showSaveFailure(path);
        return;
    }
    const double previewRatio = getResolutionRatio(static_cast<unsigned>(preview));
    const double ratio =
        previewRatio != 0.0 ? getResolutionRatio(static_cast<unsigned>(snap)) / previewRatio : 0.0;
    if (!exif->save(path, g_mw->getResolution() * ratio, QList<ZxShape*>())) showSaveFailure(path);
}
