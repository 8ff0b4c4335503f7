/*
 * Builds the present widget, places it in the view and passes its signals on as the view's own, so
 * listeners need to know only the view. The remaining methods forward to that widget, which holds
 * the scale, offset, watermark and measurement manager; nothing is cached here.
 */
#include "views/present_view.h"

#include <QUndoStack>

#include "measure/measure_manager.h"
#include "views/present_widget.h"

// The widget has two owners, the unique_ptr and its Qt parent. That works because members are
// destroyed before the QWidget base: the unique_ptr deletes the widget, which removes itself from
// the parent's children, so the parent does not delete it again.
ZxPresentView::ZxPresentView(bool live, QWidget* parent)
    : ZxView(parent), m_presentWidget(std::make_unique<ZxPresentWidget>(live, this)) {
    insertDrawingWidget(m_presentWidget.get());
    ZxPresentWidget* widget = m_presentWidget.get();
    connect(widget, &ZxWidget::postCustomMsg, this, &ZxView::customMeasureMsg);
    connect(widget, &ZxWidget::postProMsg, this, &ZxView::profileMsg);
    connect(widget->getMManager()->undoStack(), &QUndoStack::canUndoChanged, this,
            &ZxView::canUndoChanged);
}

// The widget goes before the layout that holds it.
ZxPresentView::~ZxPresentView() = default;

void ZxPresentView::setInitSize(int w, int h) {
    m_presentWidget->setInitSize(w, h);
}
void ZxPresentView::resetMManager() {
    m_presentWidget->resetMManager();
}
ZxMeasureManager* ZxPresentView::getMManager() const {
    return m_presentWidget->getMManager();
}
QPointF ZxPresentView::getCenter2Image() const {
    return m_presentWidget->centerToImageCrood();
}
double ZxPresentView::getScale() const {
    return m_presentWidget->getScale();
}
void ZxPresentView::setWatermark(const QString& text) {
    m_presentWidget->setWatermark(text);
}
QString ZxPresentView::getWatermark() const {
    return m_presentWidget->getWatermark();
}
void ZxPresentView::setScale(const double& scale) {
    m_presentWidget->setScale(scale);
}
QSize ZxPresentView::getWidgetSize() const {
    return m_presentWidget->size();
}
QSize ZxPresentView::getCanvasSize() const {
    return m_presentWidget->getCanvasSize();
}
void ZxPresentView::setOffsetY(const int& y) {
    m_presentWidget->setYOffset(y);
}
void ZxPresentView::setOffsetX(const int& x) {
    m_presentWidget->setXOffset(x);
}
QPoint ZxPresentView::getOffsetPt() const {
    return m_presentWidget->getOffsetPt();
}
