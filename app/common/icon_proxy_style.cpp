/*
 * Replaces three hooks of the base style so that menu items become icon-only cells. The size hook
 * sets an item's width from its height, the metric hook fixes the small icon size, and the drawing
 * hook fills the cell and centres an icon of that size in it.
 */
#include "common/icon_proxy_style.h"

#include <QPainter>
#include <QStyleOptionMenuItem>

namespace {

constexpr int kIconSize = 24;
constexpr double kWidthPerHeight = 1.5;
const QColor kHighlightFill(0, 150, 250, 170);
const QColor kCheckedFill(170, 170, 170, 170);

}  // namespace

void IconProxyStyle::drawControl(ControlElement element, const QStyleOption* option,
                                 QPainter* painter, const QWidget* widget) const {
    if (element == CE_MenuItem)
        drawMenuItem(option, painter, widget);
    else
        QProxyStyle::drawControl(element, option, painter, widget);
}

int IconProxyStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                const QWidget* widget) const {
    if (metric == PM_SmallIconSize) return kIconSize;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QSize IconProxyStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                       const QSize& size, const QWidget* widget) const {
    QSize s = QProxyStyle::sizeFromContents(type, option, size, widget);
    // The base style's height already allows for its own margins, and its text-based width is
    // discarded: a height of 26 gives a width of 39.
    if (type == CT_MenuItem) s.setWidth(static_cast<int>(s.height() * kWidthPerHeight));
    return s;
}

void IconProxyStyle::drawMenuItem(const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const {
    painter->save();
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (item && item->version > 0) {
        const QRect r = item->rect;
        // The highlight is tested first, so a checked item under the pointer shows the highlight
        // fill.
        if (item->state & State_Selected)
            painter->fillRect(r, kHighlightFill);
        else if (item->checked)
            painter->fillRect(r, kCheckedFill);
        if (!item->icon.isNull()) {
            // Asking through proxy() lets a style wrapped around this one change the size.
            const int side = proxy()->pixelMetric(PM_SmallIconSize, option, widget);
            const QPixmap pixmap = item->icon.pixmap(side, side, QIcon::Active, QIcon::Off);
            // Centres a square two pixels smaller than the item's height: at 39 by 26 the offset
            // is (39 - 26 + 2) / 2 = 7, leaving 7 pixels left of a 24-pixel icon and 8 right.
            painter->drawPixmap(r.left() + (r.width() - r.height() + 2) / 2, r.top() + 1, pixmap);
        }
    }
    painter->restore();
}
