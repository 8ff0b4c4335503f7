// The normal capture panel: its buttons start disabled, F8 and F9 press them
// whatever the record state was set to, a disabled button emits nothing,
// enableUI reaches the four shared controls only, the resolution combos
// pass every index change on, and every trigger and timed-capture operation
// is inert with zero answers.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QIcon>
#include <QMetaMethod>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <memory>
#include <vector>
#include "panels/tool_button.h"

#include "common/build_constants.h"
#include "common/camera_param.h"
#include "common/map_loader.h"
#include "panels/capture/n_capture_panel.h"
#include "panels/nav_bar.h"
#include "tests/app/support/screenshot_support.h"

namespace {

// A shown, active panel, so that its window's shortcuts are live.
class CapturePanelTest : public testing::Test {
  protected:
    void SetUp() override {
        m_panel.show();
        m_panel.activateWindow();
        // A fatal failure in SetUp() skips the test body, so an inactive window is reported once
        // here and not as a row of missed key presses.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_panel));
    }

    // A key press reaches a button through its shortcut, which clicks it
    // after a short animation.
    static bool pressedBy(QWidget& window, Qt::Key key, QSignalSpy& clicked) {
        // The spy keeps its earlier signals, so success means more than this count. The click may
        // arrive during keyClick() or shortly after. The wait is tried only if it has not arrived
        // yet, because wait() looks for a further signal and would time out.
        const int before = clicked.count();
        QTest::keyClick(&window, key);
        return clicked.count() > before || clicked.wait(1000);
    }

    // The framework builds a new fixture for each test, so every test starts with an untouched
    // panel whose buttons are disabled.
    ZxNCapturePanel m_panel;
};

// Every signal the capture panel declares, watched at once.
std::vector<std::unique_ptr<QSignalSpy>> spyOnEverySignal(ZxCapturePanel& panel) {
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    const QMetaObject& meta = ZxCapturePanel::staticMetaObject;
    // Starting at methodOffset() skips the methods of the base classes, so inherited signals such
    // as destroyed() are not watched.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        if (method.methodType() != QMetaMethod::Signal) continue;
        // QSignalSpy takes a signal by name in the form the SIGNAL() macro produces, which is the
        // signature with a "2" in front. The spies sit behind pointers because a QObject can be
        // neither copied nor moved into the vector.
        spies.push_back(
            std::make_unique<QSignalSpy>(&panel, ("2" + method.methodSignature()).constData()));
    }
    return spies;
}

TEST_F(CapturePanelTest, TheButtonsStartDisabledAtTheirFixedSizeUnderTheResolutionHeader) {
    EXPECT_EQ(m_panel.navBar()->titleButton()->text(), g_ml->value("ids_capres"));
    EXPECT_EQ(m_panel.title(), g_ml->value("ids_capres"));
    EXPECT_EQ(m_panel.iconFile(), QStringLiteral(":/images/res.png"));
    for (QPushButton* button : {m_panel.captureButton(), m_panel.recordButton()}) {
        EXPECT_FALSE(button->isEnabled());
        EXPECT_EQ(button->height(), ICONBUTTONHEIGHT);
        EXPECT_EQ(button->iconSize(), QSize(DpiScale(45), DpiScale(45)));
        // A null pixmap would mean that the button has no usable icon.
        EXPECT_FALSE(button->icon().pixmap(16, 16).isNull());
    }
    EXPECT_EQ(m_panel.captureButton()->text(), g_ml->value("ids_snap"));
    EXPECT_EQ(m_panel.recordButton()->text(), g_ml->value("ids_reco"));
    EXPECT_EQ(m_panel.captureButton()->shortcut(), QKeySequence(Qt::Key_F8));
    EXPECT_EQ(m_panel.recordButton()->shortcut(), QKeySequence(Qt::Key_F9));
}

TEST_F(CapturePanelTest, F8AndF9PressTheButtonsAfterEveryRecordState) {
    // Both buttons start disabled, and the shortcut of a disabled button does not click it, so
    // they are enabled before any key is sent.
    m_panel.enableUI(ZxCapturePanel::UiCapture, true);
    m_panel.enableUI(ZxCapturePanel::UiRecord, true);
    QSignalSpy captured(&m_panel, &ZxCapturePanel::clickedBtnCapture);
    QSignalSpy recorded(&m_panel, &ZxCapturePanel::clickedBtnRecord);
    struct Step {
        bool recording;
        const char* text;
    };
    // The list covers both changes of state and also each state set twice in a row, since a
    // repeated call rewrites the button as well.
    const Step steps[] = {{true, "ids_stop"}, {false, "ids_reco"}, {false, "ids_reco"},
                          {true, "ids_stop"}, {true, "ids_stop"},  {false, "ids_reco"}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.recording);
        m_panel.setRecordState(step.recording);
        EXPECT_EQ(m_panel.recordButton()->text(), g_ml->value(step.text));
        // QPushButton's setText() replaces the shortcut with the one in the new text, or clears it
        // if there is none. F9 must therefore be set again after every change of the label.
        EXPECT_EQ(m_panel.recordButton()->shortcut(), QKeySequence(Qt::Key_F9));
        EXPECT_TRUE(pressedBy(m_panel, Qt::Key_F9, recorded));
        EXPECT_TRUE(pressedBy(m_panel, Qt::Key_F8, captured));
    }
    // pressedBy() only shows that at least one click came. The totals of six show that each key
    // press gave exactly one.
    EXPECT_EQ(recorded.count(), int(std::size(steps)));
    EXPECT_EQ(captured.count(), int(std::size(steps)));
}

TEST_F(CapturePanelTest, ADisabledButtonEmitsNothingByClickOrKey) {
    QSignalSpy captured(&m_panel, &ZxCapturePanel::clickedBtnCapture);
    QSignalSpy recorded(&m_panel, &ZxCapturePanel::clickedBtnRecord);
    // Switching to the recording state must not enable the record button by the way.
    m_panel.setRecordState(true);
    QTest::mouseClick(m_panel.captureButton(), Qt::LeftButton);
    QTest::mouseClick(m_panel.recordButton(), Qt::LeftButton);
    QTest::keyClick(&m_panel, Qt::Key_F8);
    QTest::keyClick(&m_panel, Qt::Key_F9);
    QTest::qWait(300);  // past a shortcut's click animation
    EXPECT_EQ(captured.count(), 0);
    EXPECT_EQ(recorded.count(), 0);

    // Enabled, a click is passed on; disabled again, silence again.
    m_panel.enableUI(ZxCapturePanel::UiCapture, true);
    QTest::mouseClick(m_panel.captureButton(), Qt::LeftButton);
    EXPECT_EQ(captured.count(), 1);
    m_panel.enableUI(ZxCapturePanel::UiCapture, false);
    QTest::mouseClick(m_panel.captureButton(), Qt::LeftButton);
    EXPECT_EQ(captured.count(), 1);
}

TEST_F(CapturePanelTest, EnableUiReachesTheFourSharedControlsOnly) {
    // The order matters: the index in this array is the kind passed to enableUI(), so 0 is the
    // capture button, 1 the record button, 2 the snap sizes and 3 the preview sizes.
    QWidget* const controls[] = {m_panel.captureButton(), m_panel.recordButton(),
                                 m_panel.snapResBox(), m_panel.previewResBox()};
    auto states = [&] {
        std::vector<bool> on;
        for (QWidget* control : controls) on.push_back(control->isEnabled());
        return on;
    };
    for (int kind = 0; kind < 4; ++kind) {
        SCOPED_TRACE(kind);
        // Off, on, off makes each control change in both directions whatever state it began in.
        for (bool on : {false, true, false}) {
            m_panel.enableUI(kind, on);
            EXPECT_EQ(controls[kind]->isEnabled(), on);
        }
    }
    // The loop above leaves all four off. With capture on again, the state to be kept is on, off,
    // off, off.
    m_panel.enableUI(0, true);
    const std::vector<bool> before = states();
    for (int kind : {-1, 4, 6, 7, 8, 11, 12, 13, 15, 99}) {
        m_panel.enableUI(kind, false);
        // Each pair ends with true, so a foreign kind that reached one of the three disabled
        // controls would leave it enabled and show up in the comparison.
        m_panel.enableUI(kind, true);
    }
    EXPECT_EQ(states(), before);
}

TEST_F(CapturePanelTest, RefilledCombosPassEveryIndexChangeOn) {
    QSignalSpy preview(&m_panel, &ZxCapturePanel::curPrevResIndexChanged);
    QSignalSpy snap(&m_panel, &ZxCapturePanel::curSnapResIndexChanged);
    // The second pass clears combos that already hold three sizes, so it tests a real refill and
    // not just the first fill.
    for (int fill = 0; fill < 2; ++fill) {
        SCOPED_TRACE(fill);
        preview.clear();
        snap.clear();
        m_panel.clearComBox();
        EXPECT_EQ(m_panel.previewResBox()->count(), 0);
        EXPECT_EQ(m_panel.snapResBox()->count(), 0);
        for (const char* size : {"2592 x 1944", "1280 x 960", "640 x 480"}) {
            m_panel.appendSnapRes(QString::fromLatin1(size));
            m_panel.appendPreviewRes(QString::fromLatin1(size));
        }
        EXPECT_EQ(m_panel.previewResBox()->itemText(2), QStringLiteral("640 x 480"));
        // The index is what identifies a size: the data of each item checked here is -1 and cannot
        // be used to look one up.
        EXPECT_EQ(m_panel.previewResBox()->itemData(1).toInt(), -1);
        EXPECT_EQ(m_panel.snapResBox()->itemData(0).toInt(), -1);
        m_panel.setPreviewBoxIndex(2);
        m_panel.setSnapBoxIndex(1);
        m_panel.setSnapBoxIndex(1);  // no change, no signal
        // Clearing reports -1, the first item 0, then the chosen index.
        ASSERT_FALSE(preview.isEmpty());
        ASSERT_FALSE(snap.isEmpty());
        // Only the last signal is compared, because clearing and filling report index changes of
        // their own first.
        EXPECT_EQ(preview.last().at(0).toInt(), 2);
        EXPECT_EQ(snap.last().at(0).toInt(), 1);
        // The index was set to 1 twice, and exactly one report of 1 may come out of it.
        EXPECT_EQ(std::count_if(snap.begin(), snap.end(),
                                [](const QList<QVariant>& a) { return a.at(0).toInt() == 1; }),
                  1);
    }
}

TEST_F(CapturePanelTest, TriggerAndTimedCaptureOperationsAreInertAndAnswerZero) {
    ZxCapturePanel& panel = m_panel;
    // The calls go through the base class, the type that declares the signals being watched.
    const auto spies = spyOnEverySignal(panel);
    // Guards the silence check below, which would pass without testing anything if no signal were
    // found. The number has to follow when a signal is added to or removed from ZxCapturePanel.
    ASSERT_EQ(spies.size(), 23u);
    CameraParam params{};
    params.triggerTime = {5000000, 0, 10000000, true};
    panel.setAutoExp(true);
    panel.setExpTgtValue(100, 16, 220);
    panel.setExpGainValue(300, 100, 500);
    panel.setExpTimeValue(50, 0, 100);
    panel.setExpTgtLabel(100);
    panel.setExpTimeLabel(61500);
    panel.setExpGainLabel(120);
    panel.enableTriggerPanel(true, params);
    panel.setVideoModeOn(false);
    panel.triggerDone();
    panel.setTriggerTimeValue(5000000, 10000000);
    panel.initTriggerSource(0x180000, 1);
    panel.setTriggerSourceValue(1, true);
    panel.setTriggerNumberValue(7, true);
    panel.setFocusValue(800, 0, 1000);
    panel.setLightSourceValue(80, 0, 100);
    panel.setAutoCapStatus(true);
    // Printing the signal's signature on failure tells which of the 23 was emitted.
    for (const auto& spy : spies) EXPECT_EQ(spy->count(), 0) << spy->signal().constData();

    // Automatic exposure and the trigger panel were both switched on above, yet the answers stay
    // false: the setters store nothing that can be read back.
    EXPECT_FALSE(panel.isAutoExp());
    EXPECT_FALSE(panel.isTriggerMode());
    const int answers[] = {panel.getExpTimeSliderPos(), panel.getExpGainSliderPos(),
                           panel.getCapTime(),          panel.getCapNum(),
                           panel.getCapTotalTime(),     panel.getLightCompTime()};
    // Zero even where a setter was given something else, such as the gain of 300 or the exposure
    // time of 50.
    for (int answer : answers) EXPECT_EQ(answer, 0);
    EXPECT_EQ(panel.getTriggerTimeValue(), 0);
}

TEST_F(CapturePanelTest, PictureOfThePanel) {
    m_panel.clearComBox();
    for (const char* size : {"2592 x 1944", "1280 x 960"}) {
        m_panel.appendSnapRes(QString::fromLatin1(size));
        m_panel.appendPreviewRes(QString::fromLatin1(size));
    }
    m_panel.enableUI(ZxCapturePanel::UiCapture, true);
    m_panel.enableUI(ZxCapturePanel::UiRecord, true);
    // The height is taken from the size hint after the combos are filled, so the panel is drawn at
    // its natural height for a fixed, scaled width.
    m_panel.resize(DpiScale(320), m_panel.sizeHint().height());
    APPTEST_SHOOT(m_panel, "capture_panel.png");
    // The second picture differs from the first only in the record button's state.
    m_panel.setRecordState(true);
    APPTEST_SHOOT(m_panel, "capture_panel_recording.png");
}

}  // namespace
