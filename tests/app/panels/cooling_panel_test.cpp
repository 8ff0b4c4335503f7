// The cooling panel: the cooler switched on reports its target and runs the
// fan at full speed, the fan stopped switches the cooler off before its own
// report, temperatures in tenths shown in whole degrees, and a disabled
// switch that keeps the temperature and Apply unusable.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>

#include "panels/cooling_panel.h"

namespace {

// The panel's reports in the order they came, as text.
class Journal : public QObject {
  public:
    explicit Journal(ZxTecPanel& panel) {
        connect(&panel, &ZxTecPanel::tecStatusChanged, this, [this](bool on, int value) {
            lines << QStringLiteral("tec %1 %2").arg(on ? "on" : "off").arg(value);
        });
        connect(&panel, &ZxTecPanel::tecTempChanged, this,
                [this](int value) { lines << QStringLiteral("temp %1").arg(value); });
        connect(&panel, &ZxTecPanel::fanSpeedLevelChanged, this,
                [this](int level) { lines << QStringLiteral("fan %1").arg(level); });
    }
    QStringList take() {
        QStringList taken = lines;
        lines.clear();
        return taken;
    }
    QStringList lines;
};

TEST(CoolingPanelTest, StartsWithNeitherButtonCheckedAndTheTemperatureLocked) {
    ZxTecPanel panel;
    EXPECT_FALSE(panel.onButton()->isChecked());
    EXPECT_FALSE(panel.offButton()->isChecked());
    EXPECT_EQ(panel.tempBox()->minimum(), -50);
    EXPECT_EQ(panel.tempBox()->maximum(), 40);
    EXPECT_EQ(panel.getTempValue(), 10);
    EXPECT_FALSE(panel.tempBox()->isEnabled());
    EXPECT_FALSE(panel.applyButton()->isEnabled());
}

TEST(CoolingPanelTest, TheCoolerAndTheFanDriveEachOther) {
    ZxTecPanel panel;
    panel.setFanSpeedValue(1, 0, 3);
    Journal journal(panel);
    journal.take();

    // On by a click: the target, then the fan at full speed.
    panel.tempBox()->setValue(-12);
    panel.onButton()->click();
    EXPECT_EQ(journal.take(), QStringList({"tec on -12", "fan 3"}));
    EXPECT_TRUE(panel.tempBox()->isEnabled());
    EXPECT_TRUE(panel.applyButton()->isEnabled());
    panel.applyButton()->click();
    EXPECT_EQ(journal.take(), QStringList({"temp -12"}));

    // The fan slowed: only the fan.
    panel.fanSlider()->setValue(2);
    EXPECT_EQ(journal.take(), QStringList({"fan 2"}));

    // The fan stopped: the cooler goes off before the fan reports.
    panel.setFanSpeedValue(0, 0, 0);
    EXPECT_EQ(journal.take(), QStringList({"tec off 0", "fan 0"}));
    EXPECT_TRUE(panel.offButton()->isChecked());
    EXPECT_FALSE(panel.tempBox()->isEnabled());
    EXPECT_FALSE(panel.applyButton()->isEnabled());

    // On by the setter: the same road as a click; off again leaves the fan.
    panel.setTecOn(true);
    EXPECT_EQ(journal.take(), QStringList({"tec on -12", "fan 3"}));
    panel.setTecOn(false);
    EXPECT_EQ(journal.take(), QStringList({"tec off 0"}));
    EXPECT_EQ(panel.getFanSpeedSliderPos(), 3);
}

TEST(CoolingPanelTest, TemperaturesInTenthsShowInWholeDegrees) {
    const struct {
        int value, min, max;
        int shown, shownMin, shownMax;
    } cases[] = {
        {-155, 0, 0, -15, -50, 40},
        {100, -500, 400, 10, -50, 40},
        {-19, -300, 250, -1, -30, 25},
        {999, 0, 0, 25, -30, 25},  // clamped into the range
    };
    ZxTecPanel panel;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        panel.setTemp(c.value, c.min, c.max);
        EXPECT_EQ(panel.getTempValue(), c.shown);
        EXPECT_EQ(panel.tempBox()->minimum(), c.shownMin);
        EXPECT_EQ(panel.tempBox()->maximum(), c.shownMax);
    }
}

TEST(CoolingPanelTest, ADisabledSwitchKeepsTheTemperatureAndApplyUnusable) {
    ZxTecPanel panel;
    panel.setTecOn(true);
    ASSERT_TRUE(panel.applyButton()->isEnabled());
    panel.enableTecOn(false);
    EXPECT_FALSE(panel.onButton()->isEnabled());
    EXPECT_FALSE(panel.offButton()->isEnabled());
    EXPECT_FALSE(panel.tempBox()->isEnabled());
    EXPECT_FALSE(panel.applyButton()->isEnabled());
    // Even the cooler switched on meanwhile does not free them.
    panel.setTecOn(false);
    panel.setTecOn(true);
    EXPECT_FALSE(panel.tempBox()->isEnabled());
    EXPECT_FALSE(panel.applyButton()->isEnabled());
    // The switch enabled again: they follow the cooler.
    panel.enableTecOn(true);
    EXPECT_TRUE(panel.tempBox()->isEnabled());
    EXPECT_TRUE(panel.applyButton()->isEnabled());

    panel.enableFanSpeedSet(false);
    EXPECT_FALSE(panel.fanSlider()->isEnabled());
}

}  // namespace
