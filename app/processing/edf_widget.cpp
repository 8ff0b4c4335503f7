/*
 * Shows the live frame in an inset on top of the fused result that the base widget draws. Live
 * frames pass through presentAddtionWidget to the inset, whose height is refitted to each one. A
 * drag of the inset comes back here as two signals: the first stores the target rectangle and
 * repaints with it shaded, the second clears it and moves the inset to the reported corner.
 */
#include "processing/edf_widget.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QUndoStack>

#include "common/build_constants.h"
#include "measure/measure_manager.h"
#include "processing/addition_widget.h"

namespace {

// The inset's width; its height follows the live frame's aspect.
constexpr int kInsetWidth = 300;
const QColor kDropShade(102, 102, 102, 120);

Qt::Alignment cornerAlignment(ePOS pos) {
    switch (pos) {
        case PosTopLeft:
            return Qt::AlignLeft | Qt::AlignTop;
        case PosTopRight:
            return Qt::AlignRight | Qt::AlignTop;
        case PosBottomRight:
            return Qt::AlignRight | Qt::AlignBottom;
        default:
            return Qt::AlignLeft | Qt::AlignBottom;
    }
}

}  // namespace

ZxEdfWidget::ZxEdfWidget(QWidget* parent, ePOS pos)
    : ZxPresentWidget(false, parent),
      m_insetLayout(new QHBoxLayout),
      m_inset(std::make_unique<ZxAdditionWidget>(this, PosBottomLeft)) {
    m_inset->setFixedWidth(DpiScale(kInsetWidth));
    m_insetLayout->setContentsMargins(0, 0, 0, 0);
    m_insetLayout->addWidget(m_inset.get());
    setLayout(m_insetLayout);
    setAdditionPos(pos);
    connect(m_inset.get(), &ZxAdditionWidget::regionWillChange, this,
            &ZxEdfWidget::onAdditionRegionWillChange);
    connect(m_inset.get(), &ZxAdditionWidget::regionDidChange, this,
            &ZxEdfWidget::onAdditionRegionDidChange);
}

// The inset goes before the layout that holds it.
ZxEdfWidget::~ZxEdfWidget() = default;

void ZxEdfWidget::setAdditionPos(const ePOS& pos) {
    m_insetLayout->setAlignment(m_inset.get(), cornerAlignment(pos));
}

void ZxEdfWidget::presentAddtionWidget(void* data, int w, int h) {
    if (w <= 0 || h <= 0) return;
    // The product is taken in double and then cut: a 1920 x 1080 frame at an inset width of 300
    // gives 168.75, so 168 rows.
    m_inset->setFixedHeight(static_cast<int>(double(h) * m_inset->width() / w));
    m_inset->present(data, w, h);
}

void ZxEdfWidget::setProcessing(const bool& processing) {
    m_inset->setVisible(processing);
    m_manager->undoStack()->clear();
}

void ZxEdfWidget::onAdditionRegionWillChange(QRect rect) {
    m_dropRect = rect;
    update();
}

void ZxEdfWidget::onAdditionRegionDidChange(ePOS position) {
    // A default rectangle is invalid, which is how paintEvent knows that there is nothing to
    // shade.
    m_dropRect = QRect();
    update();
    setAdditionPos(position);
}

void ZxEdfWidget::paintEvent(QPaintEvent* event) {
    // The base paints first, so that the translucent shade lies over the fused result.
    ZxPresentWidget::paintEvent(event);
    if (!m_dropRect.isValid()) return;
    QPainter painter(this);
    painter.fillRect(m_dropRect, kDropShade);
}
