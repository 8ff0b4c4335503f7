/*
 * Hands frames, still images and auxiliary-rectangle settings on to the live present widget that
 * the base view owns, and re-emits that widget's rectangle signals as the view's own, so a
 * listener can connect to the view alone.
 */
#include "views/video_view.h"

#include "views/present_widget.h"

ZxVideoView::ZxVideoView(QWidget* parent) : ZxPresentView(true, parent) {
    // Signal to signal: const reference and value count as the same argument type in Qt, so no
    // slot is needed between.
    connect(m_presentWidget.get(), &ZxPresentWidget::auxRectChanged, this,
            &ZxVideoView::auxRectChanged);
    connect(m_presentWidget.get(), &ZxPresentWidget::auxRectChangedFini, this,
            &ZxVideoView::auxRectChangedFini);
}

void ZxVideoView::present(void* data, int w, int h) {
    m_presentWidget->present(data, w, h);
}

void ZxVideoView::present(const QImage& image) {
    m_presentWidget->present(image);
}

void ZxVideoView::closeView(bool /*save*/) {
    emit close(type());
}

void ZxVideoView::setAuxRect(eAuxRectType type, const QRect& rect) {
    m_presentWidget->setAuxRect(type, rect);
}

void ZxVideoView::hideAuxRect(eAuxRectType type, const bool& hide) {
    m_presentWidget->hideAuxRect(type, hide);
}
