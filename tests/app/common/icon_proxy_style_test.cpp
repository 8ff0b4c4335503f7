// The icon menu style: a menu item one and a half times as wide as the base
// style makes it high, its icon of 24 pixels placed on the item's left
// square, the blue fill of a highlighted item winning over the grey of a
// checked one, and nothing but the fill for an item without icon.
#include <gtest/gtest.h>

#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

#include "common/icon_proxy_style.h"

namespace {

// A base style whose menu items have a height of our choosing.
class FixedItemHeightStyle : public QProxyStyle {
  public:
    explicit FixedItemHeightStyle(int height) : m_height(height) {}
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        // The width of 200 matches none of the expected widths, so a style that passed it through
        // would be noticed.
        if (type == CT_MenuItem) return QSize(200, m_height);
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }

  private:
    int m_height;
};

// Differs from the blue, grey and white fills, so an exact comparison tells icon from background.
const QColor kIconColour(255, 0, 0);

// Solid up to its edges and already 24 pixels wide and high, so the tests can look for the icon's
// border at exact pixels.
QIcon solidIcon() {
    QPixmap pixmap(24, 24);
    pixmap.fill(kIconColour);
    return QIcon(pixmap);
}

// Text and a check type are set on each item, so the drawing tests also show that neither the text
// nor a check mark is painted.
QStyleOptionMenuItem menuItem(const QSize& size, bool selected, bool checked, bool withIcon) {
    QStyleOptionMenuItem option;
    option.rect = QRect(QPoint(0, 0), size);
    option.state = QStyle::State_Enabled | (selected ? QStyle::State_Selected : QStyle::State_None);
    option.checkType = QStyleOptionMenuItem::NonExclusive;
    option.checked = checked;
    option.text = QStringLiteral("never drawn");
    if (withIcon) option.icon = solidIcon();
    return option;
}

// Paints one item on white, so untouched pixels stay white and a translucent fill gives the
// colours of onWhite(). It takes the base option type so that an option that is no menu item can
// be passed too.
QImage paintItem(const IconProxyStyle& style, const QStyleOption& option) {
    QImage image(option.rect.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    style.drawControl(QStyle::CE_MenuItem, &option, &painter, nullptr);
    // Ends the painting before the image is handed out.
    painter.end();
    return image;
}

// White under a fill of that colour at alpha 170.
QColor onWhite(int r, int g, int b) {
    // Integer blend with 127 added for rounding: 0 gives 85, 150 gives 185, 250 gives 252 and 170
    // gives 198. The highlight is thus expected near (85, 185, 252), the check near 198 in each
    // channel.
    const auto mix = [](int c) { return (c * 170 + 255 * 85 + 127) / 255; };
    return QColor(mix(r), mix(g), mix(b));
}

// Allows 2 steps per channel, since the painter may round its blend differently from onWhite().
// Alpha is not compared.
bool near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
           std::abs(a.blue() - b.blue()) <= 2;
}

TEST(IconProxyStyleTest, AMenuItemIsOneAndAHalfTimesAsWideAsItIsHigh) {
    // The odd heights fix the rounding: 25 gives 37.5 and 31 gives 46.5, both cut down, to 37 and
    // 46.
    const struct { int height, width; } cases[] = {{30, 45}, {25, 37}, {24, 36}, {31, 46}, {1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        IconProxyStyle style;
        // The proxy takes ownership of its base style, so nothing here deletes it.
        style.setBaseStyle(new FixedItemHeightStyle(c.height));
        QStyleOptionMenuItem option;
        EXPECT_EQ(style.sizeFromContents(QStyle::CT_MenuItem, &option, QSize(10, 10), nullptr),
                  QSize(c.width, c.height));
    }
    IconProxyStyle style;
    style.setBaseStyle(new FixedItemHeightStyle(30));
    QStyleOptionButton button;
    // Asked of the base style directly: for anything but a menu item the proxy must return the
    // same size.
    const QSize base =
        style.baseStyle()->sizeFromContents(QStyle::CT_PushButton, &button, QSize(40, 12), nullptr);
    EXPECT_EQ(style.sizeFromContents(QStyle::CT_PushButton, &button, QSize(40, 12), nullptr), base);
    EXPECT_EQ(style.pixelMetric(QStyle::PM_SmallIconSize), 24);
}

TEST(IconProxyStyleTest, TheFillShowsHighlightBeforeCheckAndTheIconSitsOnTheLeftSquare) {
    const QColor blue = onWhite(0, 150, 250);
    const QColor grey = onWhite(170, 170, 170);
    const struct {
        QSize size;
        bool selected, checked, withIcon;
        QColor fill;
        // First column of the icon, or -1 for an item without one.
        int iconLeft;
    } cases[] = {
        {{45, 30}, true, true, true, blue, 8},
        {{45, 30}, true, false, true, blue, 8},
        {{45, 30}, false, true, true, grey, 8},
        {{45, 30}, false, false, true, Qt::white, 8},
        {{37, 25}, false, true, true, grey, 7},
        {{37, 25}, true, false, false, blue, -1},
        {{45, 30}, false, false, false, Qt::white, -1},
    };
    IconProxyStyle style;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << " sel " << c.selected << " chk "
                                        << c.checked << " icon " << c.withIcon);
        const QImage image = paintItem(style, menuItem(c.size, c.selected, c.checked, c.withIcon));
        const int right = c.size.width() - 1, bottom = c.size.height() - 1;
        // Two opposite corners lie outside the icon, so they show the bare fill whether or not
        // there is an icon.
        EXPECT_TRUE(near(image.pixelColor(0, 0), c.fill))
            << image.pixelColor(0, 0).name().toStdString();
        EXPECT_TRUE(near(image.pixelColor(right, bottom), c.fill));
        if (c.iconLeft < 0) {
            // Nothing but the fill: no text, no check mark.
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    ASSERT_TRUE(near(image.pixelColor(x, y), c.fill)) << x << "," << y;
            continue;
        }
        // The icon covers 24 columns from iconLeft and rows 1 to 24. Two of its opposite corners
        // must be pure red, and the pixels just left, right and above must not. Below is not
        // probed: in the item 25 pixels high, row 24 is already the last.
        EXPECT_EQ(image.pixelColor(c.iconLeft, 1), kIconColour);
        EXPECT_EQ(image.pixelColor(c.iconLeft + 23, 24), kIconColour);
        EXPECT_NE(image.pixelColor(c.iconLeft - 1, 12), kIconColour);
        EXPECT_NE(image.pixelColor(c.iconLeft + 24, 12), kIconColour);
        EXPECT_NE(image.pixelColor(c.iconLeft + 12, 0), kIconColour);
    }
}

TEST(IconProxyStyleTest, AnOptionThatIsNoMenuItemDrawsNothing) {
    IconProxyStyle style;
    QStyleOption plain;
    plain.rect = QRect(0, 0, 45, 30);
    // Selected, so a menu item in this state would get the blue fill. The plain option must leave
    // the image white all the same.
    plain.state = QStyle::State_Selected;
    const QImage image = paintItem(style, plain);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_EQ(image.pixelColor(x, y), QColor(Qt::white)) << x << "," << y;
}

// On a real menu the item's text does not widen the column.
TEST(IconProxyStyleTest, AMenuWithTheStyleStaysAsNarrowAsItsIcons) {
    // Declared before the menu, so it is destroyed after it: setStyle() does not take ownership.
    IconProxyStyle style;
    QMenu menu;
    menu.setStyle(&style);
    const QString text = QStringLiteral("A long text that the style never draws");
    QAction* action = menu.addAction(solidIcon(), text);
    // Makes the menu lay out its items, which gives the action a geometry to read.
    menu.adjustSize();
    const QRect item = menu.actionGeometry(action);
    // The cast cuts off the half pixel of an odd height, as the style does.
    EXPECT_EQ(item.width(), static_cast<int>(item.height() * 1.5));
    EXPECT_LT(item.width(), menu.fontMetrics().horizontalAdvance(text));
}

}  // namespace
