/*
 * A proxy style that turns menu items into taller rows showing just an icon over a highlight.
 * sizeFromContents() sets the row height, pixelMetric() the icon size, and drawControl() paints
 * into the resulting rectangle; everything else goes to the base style.
 */
#include "panels/icon_proxy_style.h"

#include <QPainter>
#include <QStyleOptionMenuItem>

namespace {

constexpr int kIconSize = 24;

}  // namespace

int IconProxyStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                const QWidget* widget) const {
    if (metric == PM_SmallIconSize) return kIconSize;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

void IconProxyStyle::drawControl(ControlElement element, const QStyleOption* option,
                                 QPainter* painter, const QWidget* widget) const {
    // The cast yields null for an option of another type, which then takes the base path.
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element != CE_MenuItem || !item) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const QRect r = item->rect;
    // Selection wins over the checked state when an item has both.
    if (item->state & State_Selected)
        painter->fillRect(r, QColor(0, 150, 250, 170));
    else if (item->checked)
        painter->fillRect(r, QColor(170, 170, 170, 170));
    const int size = pixelMetric(PM_SmallIconSize, option, widget);
    const QPixmap pixmap = item->icon.pixmap(size, size);
    // The icon starts at the left edge of a centred square as wide as the row is high: a 100 by 36
    // row gives an offset of 32.
    painter->drawPixmap(r.left() + (r.width() - r.height()) / 2, r.top() + 1, pixmap);
}

QSize IconProxyStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                       const QSize& size, const QWidget* widget) const {
    QSize s = QProxyStyle::sizeFromContents(type, option, size, widget);
    // The result is truncated, so a height of 25 becomes 37.
    if (type == CT_MenuItem) s.setHeight(int(s.height() * 1.5));
    return s;
}
