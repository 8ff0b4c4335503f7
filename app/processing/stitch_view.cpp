/*
 * Joins the stitching widget to the scroll bars and to the interface that the views share, mostly
 * by passing calls on to the widget. A run needs installProcessor first; engine results and live
 * frames then arrive through the two present overloads, and setProcessing(false) ends it. In the
 * other direction the widget's signals move the scroll bars, update them for a new canvas size and
 * disable them while it tracks.
 */
#include "processing/stitch_view.h"

#include <QScrollBar>
#include <QUndoStack>
#include <cmath>

#include "measure/measure_manager.h"
#include "processing/stitch_widget.h"
#include "views/image_view.h"

namespace {

// During a run a fit takes a quarter of the canvas (two of its eight frames).
constexpr double kRunFitShare = 0.25;

}  // namespace

ZxStitchView::ZxStitchView(QWidget* parent)
    : ZxProView(parent), m_stitchWidget(std::make_unique<ZxStitchWidget>(this)) {
    ZxStitchWidget* widget = m_stitchWidget.get();
    insertDrawingWidget(widget);
    connect(widget, &ZxStitchWidget::canvasSizeChanged, this, &ZxStitchView::onCanvasSizeChanged);
    connect(widget, &ZxStitchWidget::trackModeChanged, this, &ZxStitchView::onTrackModeChanged);
    connect(widget, &ZxStitchWidget::changeVerScrollValue, m_vScrollBar, &QScrollBar::setValue);
    connect(widget, &ZxStitchWidget::changeHorScrollValue, m_hScrollBar, &QScrollBar::setValue);
    connect(widget, &ZxWidget::postCustomMsg, this, &ZxView::customMeasureMsg);
    connect(widget, &ZxWidget::postProMsg, this, &ZxView::profileMsg);
    // Must follow the connections: setTrack emits trackModeChanged, and that signal is what
    // disables the scroll bars for the initial track mode.
    widget->setTrack(true);
    connect(widget->getMManager()->undoStack(), &QUndoStack::canUndoChanged, this,
            &ZxView::canUndoChanged);
}

// The widget goes before the layout that holds it.
ZxStitchView::~ZxStitchView() = default;

// The widget drops its engine pointer in endStitch and ignores engine results without one, so an
// engine has to be installed for each run.
void ZxStitchView::installProcessor(ZxStitchEngine* engine) {
    m_stitchWidget->installProcessor(engine);
}

void ZxStitchView::present(void* outData, int outW, int outH, int curW, int curH, int posX,
                           int posY, int quality, float sharpness, int bupdate, int bsize) {
    m_stitchWidget->present(outData, outW, outH, curW, curH, posX, posY, quality, sharpness,
                            bupdate, bsize);
}

void ZxStitchView::onCanvasSizeChanged(double scale) {
    updateScrollBar(scale);
    emit canvChanged();
}

void ZxStitchView::onTrackModeChanged(bool bTrack) {
    m_vScrollBar->setEnabled(!bTrack);
    m_hScrollBar->setEnabled(!bTrack);
}

void ZxStitchView::setProcessing(const bool& on) {
    // Set before endStitch, which can emit canvasSizeChanged: a getFrameSize call made in response
    // then gets the whole cropped canvas, not a quarter of it.
    m_processing = on;
    if (!on) m_stitchWidget->endStitch();
}

QSize ZxStitchView::getFrameSize() const {
    const QSize canvas = getCanvasSize();
    if (!m_processing) return canvas;
    // A 4000 x 3000 canvas gives 1000 x 750 during a run.
    return QSize(static_cast<int>(std::lround(canvas.width() * kRunFitShare)),
                 static_cast<int>(std::lround(canvas.height() * kRunFitShare)));
}

void ZxStitchView::present(void* data, int w, int h) {
    m_stitchWidget->present(data, w, h);
}

bool ZxStitchView::saveWithFilePath(const QString& path, const bool& withLayer) {
    // A failed save leaves m_saved as it was, so saving stays enabled.
    if (!m_stitchWidget->saveImage(path, withLayer)) return false;
    m_saved = true;
    return true;
}

void ZxStitchView::setInitSize(int w, int h) {
    m_stitchWidget->setInitSize(w, h);
}
void ZxStitchView::resetMManager() {
    m_stitchWidget->resetMManager();
}
ZxMeasureManager* ZxStitchView::getMManager() const {
    return m_stitchWidget->getMManager();
}
QPointF ZxStitchView::getCenter2Image() const {
    return m_stitchWidget->centerToImageCrood();
}
QString ZxStitchView::getCanvResInfo() const {
    return resolutionInfo(getMManager()->resolution());
}
bool ZxStitchView::saveEnabled() const {
    return getMManager()->undoStack()->canUndo() || !m_saved;
}
double ZxStitchView::getScale() const {
    return m_stitchWidget->getScale();
}
void ZxStitchView::setScale(const double& scale) {
    m_stitchWidget->setScale(scale);
}
QSize ZxStitchView::getWidgetSize() const {
    return m_stitchWidget->size();
}
QSize ZxStitchView::getCanvasSize() const {
    return m_stitchWidget->getCanvasSize();
}
// During a run this only marks the region out of date, so the move shows with a later engine
// result; in track mode the offset is then overwritten from the current frame.
void ZxStitchView::setOffsetY(const int& y) {
    m_stitchWidget->setYOffset(y);
}
void ZxStitchView::setOffsetX(const int& x) {
    m_stitchWidget->setXOffset(x);
}
QPoint ZxStitchView::getOffsetPt() const {
    return m_stitchWidget->getOffsetPt();
}
