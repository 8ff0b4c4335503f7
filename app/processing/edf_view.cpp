/*
 * Connects a processing widget to the interface of the general view, forwarding most calls
 * straight to it. Camera frames enter through present and go to the inset, while finished images
 * enter through presentResult and go to the main area. The view itself keeps the m_processing and
 * m_saved flags.
 */
#include "processing/edf_view.h"

#include <QUndoStack>

#include "measure/measure_manager.h"
#include "processing/edf_widget.h"
#include "views/image_view.h"

// The base view is built before the widget, so it can already serve as the widget's parent.
ZxEdfView::ZxEdfView(QWidget* parent, ePOS pos)
    : ZxProView(parent), m_edfWidget(std::make_unique<ZxEdfWidget>(this, pos)) {
    insertDrawingWidget(m_edfWidget.get());
    connect(m_edfWidget.get(), &ZxWidget::postCustomMsg, this, &ZxView::customMeasureMsg);
    connect(m_edfWidget.get(), &ZxWidget::postProMsg, this, &ZxView::profileMsg);
    // Passes undo changes on, so listeners need no access to the measure manager.
    connect(m_edfWidget->getMManager()->undoStack(), &QUndoStack::canUndoChanged, this,
            &ZxView::canUndoChanged);
}

// The widget goes before the layout that holds it.
ZxEdfView::~ZxEdfView() = default;

void ZxEdfView::setInitSize(int w, int h) {
    m_edfWidget->setInitSize(w, h);
}
void ZxEdfView::resetMManager() {
    m_edfWidget->resetMManager();
}
ZxMeasureManager* ZxEdfView::getMManager() const {
    return m_edfWidget->getMManager();
}
QPointF ZxEdfView::getCenter2Image() const {
    return m_edfWidget->centerToImageCrood();
}
QString ZxEdfView::getCanvResInfo() const {
    return resolutionInfo(getMManager()->resolution());
}
// Measurements that can be undone keep saving enabled even after a save; without them m_saved
// decides.
bool ZxEdfView::saveEnabled() const {
    return getMManager()->undoStack()->canUndo() || !m_saved;
}
// The flag is kept here and in the widget, so both must be set together.
void ZxEdfView::setProcessing(const bool& on) {
    m_processing = on;
    m_edfWidget->setProcessing(on);
}
double ZxEdfView::getScale() const {
    return m_edfWidget->getScale();
}
void ZxEdfView::present(void* data, int w, int h) {
    m_edfWidget->presentAddtionWidget(data, w, h);
}
void ZxEdfView::presentResult(void* data, int w, int h) {
    m_edfWidget->present(data, w, h);
}
void ZxEdfView::setScale(const double& scale) {
    m_edfWidget->setScale(scale);
}
QSize ZxEdfView::getWidgetSize() const {
    return m_edfWidget->size();
}
QSize ZxEdfView::getCanvasSize() const {
    return m_edfWidget->getCanvasSize();
}
// A failed write returns early and leaves m_saved as it was, so saveEnabled gives the same answer
// as before.
bool ZxEdfView::saveWithFilePath(const QString& path, const bool& withLayer) {
    if (!m_edfWidget->saveImage(path, withLayer)) return false;
    m_saved = true;
    return true;
}
void ZxEdfView::setOffsetY(const int& y) {
    m_edfWidget->setYOffset(y);
}
void ZxEdfView::setOffsetX(const int& x) {
    m_edfWidget->setXOffset(x);
}
QPoint ZxEdfView::getOffsetPt() const {
    return m_edfWidget->getOffsetPt();
}
