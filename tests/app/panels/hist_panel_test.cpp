// The histogram widget and panel: normalisation (an all-zero table stays
// flat, the grey row has its own scale), the handle drags (the swap when one
// handle passes the other, the low handle winning a press near both, the
// RGB channel moving the three colours together), the merge when RGB is
// chosen, silent setLevel, the panel's modes, forwarded signals and its
// enabling, and a picture of the panel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <array>
#include <cmath>
#include <vector>

#include "common/build_constants.h"
#include "common/map_loader.h"
#include "panels/hist_panel.h"
#include "panels/hist_widget.h"
#include "tests/app/support/event_loop.h"
#include "tests/app/support/screenshot_support.h"

namespace {

using Table = std::array<std::array<float, 256>, 4>;
using Pairs = std::array<ushort, 4>;

using apptest::settle;

const float (*rows(const Table& table))[256] {
    return reinterpret_cast<const float(*)[256]>(table.data());
}

// Red, green and blue hills of given heights, a grey hill of its own.
Table hills(float red, float green, float blue, float grey) {
    Table table{};
    const float heights[4] = {red, green, blue, grey};
    for (int row = 0; row < 4; ++row)
        for (int i = 0; i < 256; ++i) {
            const double d = (i - 60.0 - 40 * row) / 30.0;
            table[row][i] = static_cast<float>(heights[row] * std::exp(-d * d));
        }
    return table;
}

float rowMax(const ZxHistWidget& widget, int row) {
    float maximum = 0;
    for (int i = 0; i < 256; ++i) maximum = std::max(maximum, widget.bin(row, i));
    return maximum;
}

// The lows and highs of every levelChanged the spy caught, copied during the
// emission (the arrays live only that long).
struct LevelLog : QObject {
    explicit LevelLog(ZxHistWidget& widget) {
        connect(&widget, &ZxHistWidget::levelChanged, this, [this](ushort* low, ushort* high) {
            lows.push_back({low[0], low[1], low[2], low[3]});
            highs.push_back({high[0], high[1], high[2], high[3]});
        });
    }
    std::vector<Pairs> lows, highs;
};

// A widget 255 pixels wide, so a pixel is a level.
class HistWidgetTest : public ::testing::Test {
  protected:
    HistWidgetTest() {
        // Lets spies count levelChanged (its arrays are only read in LevelLog).
        qRegisterMetaType<ushort*>("ushort*");
        widget.resize(255, 120);
        widget.show();
        settle();
    }
    void setLevels(const Pairs& low, const Pairs& high) {
        widget.setLevel(low.data(), high.data());
    }
    // Mouse events straight to the widget, as the window system gives them.
    void send(QEvent::Type type, int x, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(x, 60), widget.mapToGlobal(QPoint(x, 60)), button, held,
                          Qt::NoModifier);
        QApplication::sendEvent(&widget, &event);
    }
    void press(int x, Qt::MouseButton button = Qt::LeftButton) {
        send(QEvent::MouseButtonPress, x, button, button);
        m_held = button;
    }
    void moveTo(int x) { send(QEvent::MouseMove, x, Qt::NoButton, m_held); }
    void release(int x) {
        send(QEvent::MouseButtonRelease, x, m_held, Qt::NoButton);
        m_held = Qt::NoButton;
    }
    // Whether a column holds any non-white pixel above the axis (the curves
    // end on the axis, h - f).
    bool columnPainted(int x) {
        const QImage image = widget.grab().toImage();
        const int axis = widget.height() - widget.fontMetrics().height();
        for (int y = 0; y < axis - 1; ++y)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) return true;
        return false;
    }
    ZxHistWidget widget;
    Qt::MouseButton m_held = Qt::NoButton;
};

TEST_F(HistWidgetTest, NormalisingKeepsZerosFlatAndGivesGreyItsOwnScale) {
    widget.setHistogramChannel(ZxHistWidget::Rgb);
    const Table zero{};
    widget.setHistogram(rows(zero));
    for (int row = 0; row < 4; ++row)
        for (int i = 0; i < 256; ++i) ASSERT_EQ(widget.bin(row, i), 0.0f) << row << " " << i;
    // Flat on the axis: nothing drawn above it where no handle or text is.
    EXPECT_FALSE(columnPainted(128));

    // Grey counts ten times the colours: both reach full height; the colours
    // share one scale.
    widget.setHistogram(rows(hills(400, 200, 100, 4000)));
    EXPECT_FLOAT_EQ(rowMax(widget, 0), 1.0f);
    EXPECT_NEAR(rowMax(widget, 1), 0.5f, 1e-6);
    EXPECT_NEAR(rowMax(widget, 2), 0.25f, 1e-6);
    EXPECT_FLOAT_EQ(rowMax(widget, 3), 1.0f);
    EXPECT_TRUE(columnPainted(60));  // the red hill's top
    widget.setHistogramChannel(ZxHistWidget::Grey);
    EXPECT_TRUE(columnPainted(180));  // the grey hill's top
    EXPECT_FALSE(columnPainted(20));  // beside it, nothing
}

TEST_F(HistWidgetTest, ALowHandleDraggedPastTheHighGoesOnAsTheHighWithTheValuesSwapped) {
    setLevels({50, 0, 0, 0}, {100, 255, 255, 255});
    LevelLog log(widget);
    press(50);
    const struct {
        int x;
        ushort low, high;
    } steps[] = {{70, 70, 100}, {150, 100, 150}, {120, 100, 120}, {80, 80, 100}, {30, 30, 100}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.x);
        moveTo(step.x);
        EXPECT_EQ(widget.low(0), step.low);
        EXPECT_EQ(widget.high(0), step.high);
    }
    release(30);
    moveTo(200);  // no handle held any more
    EXPECT_EQ(widget.low(0), 30);
    EXPECT_EQ(widget.high(0), 100);
    ASSERT_FALSE(log.lows.empty());
    for (size_t i = 0; i < log.lows.size(); ++i) {
        EXPECT_LE(log.lows[i][0], log.highs[i][0]) << i;
        // The other pairs are reported untouched.
        EXPECT_EQ(log.lows[i][1], 0);
        EXPECT_EQ(log.highs[i][3], 255);
    }
}

TEST_F(HistWidgetTest, APressTakesTheNearestHandleAndTheLowOneWhenBothAreNear) {
    const struct {
        const char* what;
        ushort low, high;  // before
        int pressX;
        Qt::MouseButton button;
        ushort lowAfter, highAfter;  // after a move to 90
    } cases[] = {
        {"between two close handles", 100, 102, 101, Qt::LeftButton, 90, 102},
        {"on the high handle alone", 100, 104, 104, Qt::LeftButton, 90, 100},
        {"far from both", 100, 102, 150, Qt::LeftButton, 100, 102},
        {"right button", 100, 102, 100, Qt::RightButton, 100, 102},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setLevels({c.low, 0, 0, 0}, {c.high, 255, 255, 255});
        QSignalSpy changed(&widget, &ZxHistWidget::levelChanged);
        press(c.pressX, c.button);
        moveTo(90);
        release(90);
        EXPECT_EQ(widget.low(0), c.lowAfter);
        EXPECT_EQ(widget.high(0), c.highAfter);
        EXPECT_EQ(changed.isEmpty(), c.lowAfter == c.low && c.highAfter == c.high);
    }
}

TEST_F(HistWidgetTest, ChoosingRgbMergesTheColoursToTheWidestRangeAndDragsMoveThemTogether) {
    setLevels({10, 20, 5, 7}, {200, 250, 180, 77});
    LevelLog log(widget);
    widget.setHistogramChannel(ZxHistWidget::Rgb);
    ASSERT_EQ(log.lows.size(), 1u);
    EXPECT_EQ(log.lows[0], (Pairs{5, 5, 5, 7}));
    EXPECT_EQ(log.highs[0], (Pairs{250, 250, 250, 77}));
    for (int pair = 0; pair < 3; ++pair) {
        EXPECT_EQ(widget.low(pair), 5);
        EXPECT_EQ(widget.high(pair), 250);
    }

    press(250);
    moveTo(220);
    release(220);
    EXPECT_EQ(log.lows.back(), (Pairs{5, 5, 5, 7}));
    EXPECT_EQ(log.highs.back(), (Pairs{220, 220, 220, 77}));
    for (int pair = 0; pair < 3; ++pair) EXPECT_EQ(widget.high(pair), 220);

    // Another channel neither merges nor reports.
    widget.setHistogramChannel(ZxHistWidget::Green);
    EXPECT_EQ(log.lows.size(), 2u);
}

TEST_F(HistWidgetTest, SetLevelIsSilentAndAMoveWithoutAHandleChangesNothing) {
    QSignalSpy changed(&widget, &ZxHistWidget::levelChanged);
    setLevels({1, 2, 3, 4}, {201, 202, 203, 204});
    for (int pair = 0; pair < 4; ++pair) {
        EXPECT_EQ(widget.low(pair), pair + 1);
        EXPECT_EQ(widget.high(pair), 201 + pair);
    }
    moveTo(1);
    EXPECT_EQ(widget.cursor().shape(), Qt::SizeHorCursor);
    moveTo(100);
    EXPECT_EQ(widget.cursor().shape(), Qt::ArrowCursor);
    EXPECT_TRUE(changed.isEmpty());
}

// A channel the widget has no curve or level pair for is refused, and a
// widget without width takes no drag, instead of reading past the pairs or
// dividing by zero.
TEST_F(HistWidgetTest, AnUnknownChannelAndAZeroWidthAreHarmless) {
    widget.setHistogramChannel(ZxHistWidget::Grey);
    widget.setHistogramChannel(9);
    EXPECT_EQ(widget.channel(), ZxHistWidget::Grey);
    widget.grab();  // paints

    setLevels({0, 0, 0, 0}, {255, 255, 255, 255});
    widget.resize(0, 120);
    QSignalSpy changed(&widget, &ZxHistWidget::levelChanged);
    press(0);
    moveTo(0);
    release(0);
    EXPECT_TRUE(changed.isEmpty());
}

class HistPanelTest : public ::testing::Test {
  protected:
    HistPanelTest() { qRegisterMetaType<ushort*>("ushort*"); }
    ZxHistPanel panel;
};

TEST_F(HistPanelTest, TheModeSetsTheChooserAndTheShownChannel) {
    EXPECT_EQ(panel.channelBox()->count(), 4);
    EXPECT_EQ(panel.channelBox()->currentIndex(), 3);
    EXPECT_EQ(panel.histWidget()->channel(), ZxHistWidget::Rgb);
    const struct {
        int mode;
        QStringList items;
        int index;
        uchar channel;
    } cases[] = {
        {1, {g_ml->value("ids_gray")}, 0, ZxHistWidget::Grey},
        {2, {}, -1, ZxHistWidget::Grey},  // channel unchanged
        {0,
         {g_ml->value("ids_red"), g_ml->value("ids_green"), g_ml->value("ids_blue"),
          g_ml->value("ids_rgb")},
         3,
         ZxHistWidget::Rgb},
        {-1, {}, -1, ZxHistWidget::Rgb},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        panel.setHistMode(c.mode);
        QStringList items;
        for (int i = 0; i < panel.channelBox()->count(); ++i)
            items << panel.channelBox()->itemText(i);
        EXPECT_EQ(items, c.items);
        EXPECT_EQ(panel.channelBox()->currentIndex(), c.index);
        EXPECT_EQ(panel.histWidget()->channel(), c.channel);
    }
}

TEST_F(HistPanelTest, ItForwardsTheChoiceButtonsLevelsAndFoldsButNeverPicksTheChannelItself) {
    QSignalSpy index(&panel, &ZxHistPanel::currentIndexChanged);
    QSignalSpy defaults(&panel, &ZxHistPanel::clickedHisDft);
    QSignalSpy automatic(&panel, &ZxHistPanel::clickedHisAuto);
    QSignalSpy levels(&panel, &ZxHistPanel::levelChanged);
    QSignalSpy folds(&panel, &ZxHistPanel::histPanelHideStatusChanged);

    panel.channelBox()->setCurrentIndex(1);
    ASSERT_EQ(index.count(), 1);
    EXPECT_EQ(index[0][0].toInt(), 1);
    // The camera answers with the channel; the combo alone does not set it.
    EXPECT_EQ(panel.histWidget()->channel(), ZxHistWidget::Rgb);
    panel.setHistogramChannel(ZxHistWidget::Green);
    EXPECT_EQ(panel.histWidget()->channel(), ZxHistWidget::Green);

    panel.defaultsButton()->click();
    panel.autoButton()->click();
    EXPECT_EQ(defaults.count(), 1);
    EXPECT_EQ(automatic.count(), 1);

    panel.setHistogramChannel(ZxHistWidget::Rgb);
    EXPECT_EQ(levels.count(), 1);

    panel.changePanelStatus();
    panel.changePanelStatus();
    ASSERT_EQ(folds.count(), 2);
    EXPECT_EQ(folds[0][0].toInt(), 9);
}

TEST_F(HistPanelTest, EnablingSwitchesTheWidgetTheChooserAndBothButtonsTogether) {
    const QList<QWidget*> controls{panel.histWidget(), panel.channelBox(), panel.defaultsButton(),
                                   panel.autoButton()};
    for (const bool on : {false, true}) {
        panel.enableHist(on);
        for (QWidget* control : controls)
            EXPECT_EQ(control->isEnabled(), on) << control->metaObject()->className();
    }
    EXPECT_EQ(panel.histWidget()->height(), DpiScale(120));
}

TEST(HistPanelPictureTest, APanelTheDocksWidthShowsTheCurvesAndHandles) {
    QWidget column;
    auto* layout = new QVBoxLayout(&column);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* colour = new ZxHistPanel;
    auto* mono = new ZxHistPanel;
    layout->addWidget(colour);
    layout->addWidget(mono);
    layout->addStretch();
    column.setFixedWidth(DpiScale(320));
    column.resize(DpiScale(320), 420);
    colour->setHistogram(rows(hills(900, 700, 500, 800)));
    const Pairs low{30, 30, 30, 0}, high{220, 220, 220, 255};
    colour->setLevel(low.data(), high.data());
    mono->setHistMode(1);
    const Pairs monoLow{0, 0, 0, 45}, monoHigh{255, 255, 255, 190};
    mono->setHistogram(rows(hills(0, 0, 0, 600)));
    mono->setLevel(monoLow.data(), monoHigh.data());
    APPTEST_SHOOT(column, "hist_panel.png");
    // The curves take the panel's width.
    EXPECT_GE(colour->histWidget()->width(), DpiScale(320) - 40);
}

}  // namespace
