// The colour panel: the ranges it starts with, signed limits through the
// unsigned setters, a (0, 0) range kept, the same value set silently, a
// clamped value echoed in the signal and label, and a disabled slider that
// leaves its label and the defaults button enabled.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <functional>

#include "panels/color_panel.h"

namespace {

using Setter = void (ZxColorPanel::*)(unsigned, unsigned, unsigned);
using Signal = void (ZxColorPanel::*)(int);

struct QuantityCase {
    ZxColorPanel::Quantity quantity;
    Setter set;
    Signal changed;
    int min, max, initial;
};

const QuantityCase kCases[] = {
    {ZxColorPanel::Hue, &ZxColorPanel::setHueValue, &ZxColorPanel::valueHueChanged, -180, 180, 0},
    {ZxColorPanel::Sat, &ZxColorPanel::setSatValue, &ZxColorPanel::valueSatChanged, 0, 255, 128},
    {ZxColorPanel::Bri, &ZxColorPanel::setBriValue, &ZxColorPanel::valueBriChanged, -128, 128, 0},
    {ZxColorPanel::Cont, &ZxColorPanel::setContValue, &ZxColorPanel::valueConChanged, -150, 150, 0},
    {ZxColorPanel::Gamma, &ZxColorPanel::setGammaValue, &ZxColorPanel::valueGamChanged, 20, 180,
     100},
};

unsigned bits(int v) {
    return static_cast<unsigned>(v);
}

TEST(ColorPanelTest, EachSliderTakesSignedLimitsKeepsAZeroRangeAndEchoesClampedValues) {
    for (const QuantityCase& c : kCases) {
        SCOPED_TRACE(c.quantity);
        ZxColorPanel panel;
        QSlider* slider = panel.slider(c.quantity);
        QLabel* label = panel.valueLabel(c.quantity);
        EXPECT_EQ(slider->minimum(), c.min);
        EXPECT_EQ(slider->maximum(), c.max);
        EXPECT_EQ(label->text(), QString::number(c.initial));
        QSignalSpy changed(&panel, c.changed);

        // The current value again: nothing.
        (panel.*c.set)(bits(c.initial), 0, 0);
        EXPECT_EQ(changed.count(), 0);

        // Negative limits through the unsigned arguments.
        (panel.*c.set)(bits(-5), bits(-90), 90);  // a range change may clamp first
        EXPECT_EQ(slider->minimum(), -90);
        EXPECT_EQ(slider->maximum(), 90);
        ASSERT_GE(changed.count(), 1);
        EXPECT_EQ(changed.last().at(0).toInt(), -5);
        changed.clear();
        EXPECT_EQ(label->text(), "-5");

        // (0, 0) keeps the range; beyond it the value is clamped and echoed.
        (panel.*c.set)(500, 0, 0);
        EXPECT_EQ(slider->minimum(), -90);
        EXPECT_EQ(slider->value(), 90);
        ASSERT_EQ(changed.count(), 1);
        EXPECT_EQ(changed.takeFirst().at(0).toInt(), 90);
        EXPECT_EQ(label->text(), "90");
    }
}

TEST(ColorPanelTest, DisablingASliderLeavesItsLabelAndTheDefaultsButton) {
    ZxColorPanel panel;
    QSignalSpy defaults(&panel, &ZxColorPanel::clickedColorDft);
    panel.enableHue(false);
    panel.enableGamma(false);
    EXPECT_FALSE(panel.slider(ZxColorPanel::Hue)->isEnabled());
    EXPECT_FALSE(panel.slider(ZxColorPanel::Gamma)->isEnabled());
    EXPECT_TRUE(panel.slider(ZxColorPanel::Sat)->isEnabled());
    EXPECT_TRUE(panel.valueLabel(ZxColorPanel::Hue)->isEnabled());
    EXPECT_TRUE(panel.defaultsButton()->isEnabled());
    panel.defaultsButton()->click();
    EXPECT_EQ(defaults.count(), 1);
    panel.enableDefBtn(false);
    panel.defaultsButton()->click();
    EXPECT_EQ(defaults.count(), 1);
}

}  // namespace
