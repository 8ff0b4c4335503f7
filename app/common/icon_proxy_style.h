#pragma once
// The style of the measurement tool bar's drop-down menus: each menu item is
// drawn as its icon alone (24 pixels), on a blue fill when highlighted and a
// grey one when checked, and is one and a half times as wide as the base
// style makes it high, so the column stays narrow. Everything else is the
// base style's.
#include <QProxyStyle>

class IconProxyStyle : public QProxyStyle {
    Q_OBJECT
  public:
    IconProxyStyle() : QProxyStyle() {}

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;

    // One menu item: fill and icon; no text, check mark, shortcut or arrow.
    void drawMenuItem(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;
};
