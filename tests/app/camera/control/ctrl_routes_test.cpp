// Camera events into the parameter panels, the open camera's parameters
// into them at set-up, and the control panel's exposure, capture-mode,
// dark-field and histogram slots on simulated cameras.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <functional>
#include <memory>

#include "camera/base/camera.h"
#include "camera/control/ctrl_event_routes.h"
#include "camera/control/ctrl_panel.h"
#include "camera/control/ctrl_param_range.h"
#include "camera/usb/zx_ucamera.h"
#include "common/build_constants.h"
#include "common/map_loader.h"
#include "panels/bitdepth_panel.h"
#include "panels/capture/trigger_panel.h"
#include "panels/chroma_panel.h"
#include "panels/color_panel.h"
#include "panels/cooling_panel.h"
#include "panels/dark_field_panel.h"
#include "panels/exposure/exp_ll_panel.h"
#include "panels/exposure/exp_n_panel.h"
#include "panels/exposure/exp_time_edit_dialog.h"
#include "panels/exposure/exp_time_text.h"
#include "panels/flip_panel.h"
#include "panels/frame_panel.h"
#include "panels/gain_panel.h"
#include "panels/hist_panel.h"
#include "panels/hist_widget.h"
#include "panels/misc_panel.h"
#include "panels/power_panel.h"
#include "panels/sample_panel.h"
#include "panels/white_balance/wb_auto_panel.h"
#include "panels/white_balance/wb_rgb_panel.h"
#include "panels/white_balance/wb_temp_tint_panel.h"
#include "shell/main_window.h"
#include "tests/app/camera/control/ctrl_window_fixture.h"
#include "tests/app/support/screenshot_support.h"

namespace {

// One of each panel the routes and the set-up reach, standing alone.
struct Panels {
    ZxTriggerPanel capture;
    ZxNExpPanel nExp;
    ZxLLExpPanel llExp;
    ZxTWBPanel tempTint;
    ZxAWBPanel autoWb;
    ZxRGBWBPanel gains{nullptr, false};
    ZxColorPanel color;
    ZxPowerPanel power;
    ZxFramePanel frameRate;
    ZxChromaPanel chroma;
    ZxFlipPanel flip;
    ZxSamplePanel sampling;
    ZxBitdepthPanel bitDepth;
    ZxHistPanel histogram;
    ZxDfcPanel darkField;
    ZxTecPanel cooling;
    ZxMiscPanel misc;
    ZxGainPanel gain;

    // The exposure and white-balance variants a camera kind would get.
    enum Variant { Usual, LowLight, Gains };
    // Fills the targets with plain pointers into this object, so they are valid only while the
    // Panels lives and must not be kept past it. Usual gives nExp with tempTint, LowLight gives
    // llExp with autoWb, and Gains gives nExp with gains. The other panels are the same for the
    // three variants.
    ZxEventTargets targets(Variant variant = Usual) {
        ZxEventTargets t;
        t.capture = &capture;
        // The two panel types are siblings, so a conditional over their addresses needs one arm
        // cast to the shared base; the other arm then converts by itself.
        t.exposure = variant == LowLight ? static_cast<ZxExpPanel*>(&llExp) : &nExp;
        t.whiteBalance = variant == Usual   ? static_cast<ZxWBPanel*>(&tempTint)
                         : variant == Gains ? static_cast<ZxWBPanel*>(&gains)
                                            : static_cast<ZxWBPanel*>(&autoWb);
        t.color = &color;
        t.power = &power;
        t.frameRate = &frameRate;
        t.chroma = &chroma;
        t.flip = &flip;
        t.sampling = &sampling;
        t.bitDepth = &bitDepth;
        t.histogram = &histogram;
        t.darkField = &darkField;
        t.cooling = &cooling;
        t.misc = &misc;
        t.gain = &gain;
        return t;
    }
};

// White-balance controls that event 13 switches: red, blue, defaults, push.
struct WbEnabled {
    // The order matters: the braces in wbEnabled and in the expected rows of the mode test fill
    // the fields by position.
    bool red, blue, defaults, push;
    bool operator==(const WbEnabled& o) const {
        return red == o.red && blue == o.blue && defaults == o.defaults && push == o.push;
    }
};
// Reads the state from the widgets themselves. Qt's isEnabled is also false when a parent widget
// is disabled, so a disabled group would show here as four times false.
WbEnabled wbEnabled(const ZxRGBWBPanel& wb) {
    return {wb.red().slider->isEnabled(), wb.blue().slider->isEnabled(),
            wb.defaultsButton()->isEnabled(), wb.pushButton()->isEnabled()};
}

// One Panels object serves the whole table, so state carries over from row to row and the order of
// rows matters. Automatic exposure is switched on before the row that expects it off, and grey
// before the row that expects several channels again.
TEST(CtrlRoutesTest, EachCodeReachesTheSettersOfItsPanels) {
    Panels p;
    // Ranges wide enough for the values below; events keep them.
    p.nExp.setTargetValue(120, 16, 235);
    // The gain numbers are hundredths: 100 to 500 stands for 1.00 to 5.00, as the label texts in
    // the rows below show.
    p.nExp.setGainValue(100, 100, 500);
    p.capture.setExpTgtValue(120, 16, 235);
    p.capture.setExpGainValue(100, 100, 500);
    p.misc.setSharpnessValue(0, 0, 500);
    p.misc.setDenoiseValue(0, 0, 100);
    // The box starts enabled and checked so that the first row, EventDfcLost, has something to
    // undo. Without this the row could pass on a panel that was off from the start.
    p.darkField.setCheckBoxEnabled(true);
    p.darkField.setCheckBoxChecked(true);

    // A row names the event, its value, the variant of panels it needs and a predicate that reads
    // the widgets after routing. The variant must contain the panel that the predicate looks at,
    // as with Gains for the red, green and blue gains.
    const struct Case {
        eEvent code;
        int value;
        Panels::Variant variant;
        std::function<bool(Panels&)> shown;
    } cases[] = {
        {EventDfcLost, 0, Panels::Usual,
         [](Panels& p) {
             // Both halves count: losing the dark frame must clear the check mark and also stop
             // the user from setting it again.
             return !p.darkField.checkBox()->isChecked() && !p.darkField.checkBox()->isEnabled();
         }},
        {EventAutoExposure, 1, Panels::Usual,
         [](Panels& p) { return p.nExp.isAutoExp() && p.capture.isAutoExp(); }},
        {EventAutoExposure, 0, Panels::Usual,
         [](Panels& p) { return !p.nExp.isAutoExp() && !p.capture.isAutoExp(); }},
        {EventAutoExpoTarget, 150, Panels::Usual,
         [](Panels& p) {
             // 150 lies inside 16 to 235, so the sliders can take it unclipped. The minimum still
             // being 16 shows that the event moved the value and left the range alone.
             return p.nExp.targetSlider()->value() == 150 &&
                    p.capture.targetSlider()->value() == 150 &&
                    p.nExp.targetSlider()->minimum() == 16;
         }},
        {EventLowLight, 1, Panels::LowLight,
         [](Panels& p) { return p.llExp.lowLightBox()->isChecked(); }},
        {EventGainLabel, 1550, Panels::Usual,
         [](Panels& p) { return p.nExp.gainLabel()->text() == "15.50"; }},
        {EventGain, 250, Panels::Usual,
         [](Panels& p) {
             // The row before wrote 15.50 into the label alone, so 2.50 here proves that the gain
             // event rewrites the text as well as the slider: 250 / 100 = 2.50. The maximum of 500
             // shows the range was kept.
             return p.nExp.gainSlider()->value() == 250 && p.capture.gainSlider()->value() == 250 &&
                    p.nExp.gainLabel()->text() == "2.50" && p.nExp.gainSlider()->maximum() == 500;
         }},
        {EventAutoWhiteBalance, 1, Panels::LowLight,
         [](Panels& p) { return p.autoWb.autoBox()->isChecked(); }},
        {EventTint, 1400, Panels::Usual,
         [](Panels& p) { return p.tempTint.tint().slider->value() == 1400; }},
        {EventTemperature, 5200, Panels::Usual,
         [](Panels& p) { return p.tempTint.temperature().slider->value() == 5200; }},
        {EventRedGain, 40, Panels::Gains,
         [](Panels& p) { return p.gains.red().slider->value() == 40; }},
        {EventGreenGain, 41, Panels::Gains,
         [](Panels& p) { return p.gains.green().slider->value() == 41; }},
        {EventBlueGain, 42, Panels::Gains,
         [](Panels& p) { return p.gains.blue().slider->value() == 42; }},
        {EventColorMode, 1, Panels::Usual,
         [](Panels& p) {
             // Grey mode leaves a single entry in the channel box, and the drawn channel must
             // follow it. The next row goes back to colour, which has to restore the longer list.
             return p.histogram.channelBox()->count() == 1 &&
                    p.histogram.histWidget()->channel() == ZxHistWidget::Grey;
         }},
        {EventColorMode, 0, Panels::Usual,
         [](Panels& p) { return p.histogram.channelBox()->count() > 1; }},
        // The channel is the value's low byte.
        {EventHistogramChannel, 0x102, Panels::Usual,
         [](Panels& p) { return p.histogram.histWidget()->channel() == ZxHistWidget::Blue; }},
        {EventLightFrequency, ZxPowerPanel::Dc, Panels::Usual,
         [](Panels& p) { return p.power.button(ZxPowerPanel::Dc)->isChecked(); }},
        {EventBinning, ZxSamplePanel::Skipping, Panels::Usual,
         [](Panels& p) { return p.sampling.button(ZxSamplePanel::Skipping)->isChecked(); }},
        {EventSharpness, 321, Panels::Usual,
         [](Panels& p) { return p.misc.slider(ZxMiscPanel::Sharpness)->value() == 321; }},
        {EventDenoise, 17, Panels::Usual,
         [](Panels& p) { return p.misc.slider(ZxMiscPanel::Denoise)->value() == 17; }},
    };
    for (const Case& c : cases) {
        // The result tells whether a route exists for the code. It is checked apart from the
        // predicate, so a missing route and a route to the wrong setter fail differently. The
        // targets are built anew because the variant changes between rows.
        EXPECT_TRUE(routeEventToPanels(c.code, c.value, p.targets(c.variant))) << int(c.code);
        // The value is printed along with the code because some codes, such as EventAutoExposure
        // and EventColorMode, have two rows.
        EXPECT_TRUE(c.shown(p)) << int(c.code) << " " << c.value;
    }
    // The control panel's own codes and the codes that are no events have
    // no row.
    for (int code : {0, 1, 6, 8, 10, 11, 26, 33, 34, -1})
        EXPECT_FALSE(routeEventToPanels(eEvent(code), 1, p.targets())) << code;
    // Absent panels are passed over.
    for (const ZxEventRoute& route : kEventRoutes) route.apply(ZxEventTargets{}, 1);
}

TEST(CtrlRoutesTest, TheWhiteBalanceModeSwitchesGainsAndButtons) {
    Panels p;
    // Modes 0 to 2 each leave a different pattern. Modes 3 and -1 lie just outside that range on
    // either side and must leave the controls as they were.
    const struct {
        int mode;
        WbEnabled after;
    } cases[] = {
        {0, {true, true, true, false}},     // manual gains
        {1, {false, false, false, false}},  // automatic
        {2, {false, false, false, true}},   // from the region
        {3, {true, true, true, true}},      // no mode: nothing changes
        {-1, {true, true, true, true}},
    };
    for (const auto& c : cases) {
        // Everything is switched on again before each mode. Otherwise the pattern left by mode 2
        // would still stand when mode 3 runs, and "nothing changes" could not be told from
        // "switched off".
        p.gains.enableWBR(true);
        p.gains.enableWBB(true);
        // This one call covers both buttons, defaults and push, as the rows that expect no change
        // rely on.
        p.gains.enableBtns(true);
        // The Gains variant is needed here, since the widgets compared below belong to p.gains.
        routeEventToPanels(EventWhiteBalanceMode, c.mode, p.targets(Panels::Gains));
        EXPECT_TRUE(wbEnabled(p.gains) == c.after) << c.mode;
    }
}

TEST(CtrlRoutesTest, AnExposureTimeIsShownOnBothPanels) {
    Panels p;
    // A range of 1 to 1000 leaves room for slider position 300; a narrower one would clip it and
    // spoil the comparison below.
    p.nExp.setExpTimeValue(10, 1, 1000);
    p.capture.setExpTimeValue(10, 1, 1000);
    // The two numbers are independent: 20000 is the time written on the button and 300 is the
    // slider position. The function does not convert one into the other.
    showExpTime(p.targets(), 20000, 300);
    EXPECT_EQ(p.nExp.expTimeSlider()->value(), 300);
    EXPECT_EQ(p.capture.timeSlider()->value(), 300);
    EXPECT_EQ(p.nExp.expTimeSlider()->maximum(), 1000);  // the range kept
    EXPECT_EQ(p.nExp.expTimeButton()->text(), expTimeButtonText(20000));
    // Kept for comparison, because the label-only call below must change this text while the
    // sliders stay put.
    const QString captureText = p.capture.timeButton()->text();
    showExpTimeLabel(p.targets(), 35000);
    EXPECT_EQ(p.nExp.expTimeSlider()->value(), 300);  // the label alone
    EXPECT_EQ(p.nExp.expTimeButton()->text(), expTimeButtonText(35000));
    EXPECT_NE(p.capture.timeButton()->text(), captureText);
    // Targets without panels must be accepted; the call passes if it simply returns.
    showExpTime(ZxEventTargets{}, 1, 1);
}

// A camera that needs no device: its parameter slots are all there is.
class ParamCamera : public ZxCamera {
  public:
    ParamCamera() : ZxCamera(QStringLiteral("params"), QSize(64, 48), QSize(64, 48)) {}
    int camType() const override { return 1; }
};

TEST(CtrlParamRangeTest, TheCamerasValuesRangesAndFlagsReachEveryPanel) {
    ParamCamera camera;
    // A reference, not a copy: the change to c.autoExp further down is made in the camera itself
    // and is what the second set-up reads.
    CameraParam& c = camera.curParams;
    // A slot holds value, minimum, maximum and the enabled flag, in that order. Here automatic
    // exposure is off but available.
    c.autoExp = {0, 0, 1, true};
    c.expTarget = {130, 20, 220, true};
    c.expTime = {40000, 100, 2000000, true};
    // Only the flag of this slot matters to the test: it has to come out as expTimeEditable on the
    // exposure panel.
    c.expTimeEntry = {0, 0, 0, true};
    c.expGain = {300, 100, 1600, true};
    // Value 1 with the flag off checks that the two travel separately: the low-light box must end
    // up checked and yet disabled.
    c.expComp = {1, 0, 1, false};
    c.wbTemp = {5200, 2000, 15000, true};
    // Disabled but with a real value, so the test can see that a slider which cannot be used still
    // shows the camera's setting.
    c.wbTint = {900, 200, 2500, false};
    c.autoWb = {0, 0, 1, true};
    c.frameSpeed = {1, 0, 2, true};
    c.mono = {1, 0, 1, true};
    c.binSkip = {ZxSamplePanel::Skipping, 0, 1, true};
    c.bitDepth = {ZxBitdepthPanel::Higher, 0, 12, true};
    c.powerFreq = {ZxPowerPanel::Hz60, 0, 2, true};
    // The two flips get opposite values and opposite flags, so an exchange of the two slots would
    // show up in the checks.
    c.vFlip = {1, 0, 1, true};
    c.hFlip = {0, 0, 1, false};
    c.tecOn = {1, 0, 1, true};
    c.tecTarget = {-100, -500, 400, true};
    c.fanSpeed = {2, 0, 3, true};
    c.sharpness = {200, 0, 500, true};
    c.denoise = {5, 0, 100, false};
    c.convGain = {ZxGainPanel::Hcg, 0, 2, true};
    Panels p;
    // The last argument is the upper limit of the exposure slider. Passing the camera's own
    // maximum means the limit cuts nothing off.
    setPanelRanges(p.targets(), camera, c.expTime.maximum);

    int lo = 0, hi = 0;
    // The slider does not run in time units; the camera maps times to positions. The expected ends
    // come from the same mapping, so this checks that the panel uses it, not the mapping itself.
    camera.getExpSliderRange(c.expTime.minimum, c.expTime.maximum, &lo, &hi);
    QSlider* time = p.nExp.expTimeSlider();
    EXPECT_EQ(time->minimum(), lo);
    EXPECT_EQ(time->maximum(), hi);
    EXPECT_EQ(time->value(), camera.real2Slider(c.expTime.value));
    EXPECT_TRUE(time->isEnabled());  // manual exposure
    EXPECT_EQ(p.nExp.targetSlider()->value(), 130);
    EXPECT_EQ(p.nExp.targetSlider()->minimum(), 20);
    // The slot's own flag is true, yet the slider is off because the exposure is manual. The same
    // slider is checked again after autoExp becomes 1.
    EXPECT_FALSE(p.nExp.targetSlider()->isEnabled());  // only with auto exposure
    EXPECT_EQ(p.nExp.gainSlider()->maximum(), 1600);
    EXPECT_EQ(p.nExp.gainSlider()->value(), 300);
    EXPECT_FALSE(p.nExp.isAutoExp());
    EXPECT_TRUE(p.nExp.expTimeEditable);

    EXPECT_EQ(p.tempTint.temperature().slider->value(), 5200);
    EXPECT_EQ(p.tempTint.temperature().slider->minimum(), 2000);
    EXPECT_TRUE(p.tempTint.temperature().slider->isEnabled());
    EXPECT_FALSE(p.tempTint.tint().slider->isEnabled());
    EXPECT_EQ(p.tempTint.tint().slider->value(), 900);

    EXPECT_EQ(p.frameRate.slider()->value(), 1);
    EXPECT_EQ(p.frameRate.slider()->maximum(), 2);
    EXPECT_FALSE(p.chroma.IsPolyMode());  // mono 1: the grey button
    EXPECT_EQ(p.histogram.histWidget()->channel(), ZxHistWidget::Grey);
    EXPECT_TRUE(p.sampling.button(ZxSamplePanel::Skipping)->isChecked());
    EXPECT_TRUE(p.bitDepth.button(ZxBitdepthPanel::Higher)->isChecked());
    EXPECT_TRUE(p.power.button(ZxPowerPanel::Hz60)->isChecked());
    EXPECT_TRUE(p.flip.vFlipBox()->isChecked());
    EXPECT_FALSE(p.flip.hFlipBox()->isChecked());
    EXPECT_FALSE(p.flip.hFlipBox()->isEnabled());
    EXPECT_TRUE(p.flip.vFlipBox()->isEnabled());
    EXPECT_TRUE(p.cooling.onButton()->isChecked());
    EXPECT_EQ(p.cooling.fanSlider()->value(), 2);
    EXPECT_EQ(p.misc.slider(ZxMiscPanel::Sharpness)->value(), 200);
    EXPECT_EQ(p.misc.slider(ZxMiscPanel::Sharpness)->maximum(), 500);
    EXPECT_FALSE(p.misc.slider(ZxMiscPanel::Denoise)->isEnabled());
    EXPECT_TRUE(p.gain.button(ZxGainPanel::Hcg)->isChecked());

    // Automatic exposure on: the target is usable; the low-light panel's
    // box follows the compensation slot.
    c.autoExp.value = 1;
    // The second fill goes to the low-light variant, whose panels have not been filled before, so
    // what they show comes from this call.
    setPanelRanges(p.targets(Panels::LowLight), camera, c.expTime.maximum);
    EXPECT_TRUE(p.llExp.isAutoExp());
    EXPECT_FALSE(p.llExp.lowLightBox()->isEnabled());
    EXPECT_TRUE(p.llExp.lowLightBox()->isChecked());
    EXPECT_TRUE(p.autoWb.temperature().slider->isEnabled());
    // nExp was filled earlier with manual exposure. Filling it again has to lift the lock on the
    // target slider, not just set up a new panel.
    setPanelRanges(p.targets(), camera, c.expTime.maximum);
    EXPECT_TRUE(p.nExp.targetSlider()->isEnabled());
    // No panels: nothing to fill.
    setPanelRanges(ZxEventTargets{}, camera, c.expTime.maximum);
}

}  // namespace

// ---- the slots on simulated cameras, in the main window -----------------

namespace {

using namespace ucamtest;
using Access = MainWindowTestAccess;

class CtrlSlotsTest : public CtrlWindowTest {
  protected:
    // Plugs the model, lists it and clicks its line.
    ZxUCamera& openListed(modelids::Model model) {
        // The order is fixed: the model is plugged in first, then the hot-plug notice makes the
        // panel list it, and only then is there an entry to click.
        plug(model);
        hotPlug();
        for (const ZxCtrlCamEntry& entry : panel->camEntries())
            if (entry.type == CamEntryUsb) panel->onCamClicked(entry);
        auto* usb = qobject_cast<ZxUCamera*>(panel->camera());
        EXPECT_NE(usb, nullptr);
        return *usb;
    }
    // Asks the library through the camera's handle, past the panels and the cached parameters, so
    // a test can tell that a control really reached the device. The time is in microseconds.
    unsigned libraryExpTime(ZxUCamera& camera) const {
        unsigned time = 0;
        EXPECT_EQ(g_lib->Vandrelcam_get_ExpoTime(camera.cameraHandle(), &time), S_OK);
        return time;
    }
    template <typename Panel>
    Panel& the() const {
        // findChild searches the whole tree below the control panel by type, so the test need not
        // know how deep a panel is nested.
        auto* found = panel->findChild<Panel*>();
        EXPECT_NE(found, nullptr);
        return *found;
    }
};

TEST_F(CtrlSlotsTest, TheExposurePanelShowsTheCameraAndItsControlsReachIt) {
    ZxUCamera& camera = openListed(modelids::kModel09);
    auto& exposure = the<ZxNExpPanel>();
    // changePanelStatus toggles, so it may be called only when the panel is collapsed; otherwise
    // it would close an open one.
    if (exposure.isCollapse()) exposure.changePanelStatus();  // as a user opens it
    // Refers to the camera's live parameters, so checks further down see the values of that
    // moment, not those from the opening.
    const CameraParam& p = camera.curParams;
    // The set-up: the camera's gain range and value, the time slider over
    // the camera's range.
    EXPECT_EQ(exposure.gainSlider()->minimum(), p.expGain.minimum);
    EXPECT_EQ(exposure.gainSlider()->maximum(), p.expGain.maximum);
    EXPECT_EQ(exposure.gainSlider()->value(), p.expGain.value);
    int lo = 0, hi = 0;
    // The upper end is the panel's exposure limit, which need not be the camera's maximum.
    camera.getExpSliderRange(p.expTime.minimum, panel->exposureLimit(), &lo, &hi);
    EXPECT_EQ(exposure.expTimeSlider()->minimum(), lo);
    EXPECT_EQ(exposure.expTimeSlider()->maximum(), hi);
    EXPECT_EQ(exposure.isAutoExp(), p.autoExp.value != 0);

    // Automatic exposure on: the library runs it, time and gain are its own.
    exposure.autoExpBox()->setChecked(true);
    int autoExp = 0;
    ASSERT_EQ(g_lib->Vandrelcam_get_AutoExpoEnable(camera.cameraHandle(), &autoExp), S_OK);
    EXPECT_EQ(autoExp, 1);
    EXPECT_FALSE(exposure.expTimeSlider()->isEnabled());
    EXPECT_FALSE(exposure.gainSlider()->isEnabled());
    // Compared with the slot's flag, not with true, since the target is usable only if the model
    // offers it.
    EXPECT_EQ(exposure.targetSlider()->isEnabled(), p.expTarget.enabled);
    exposure.autoExpBox()->setChecked(false);
    ASSERT_EQ(g_lib->Vandrelcam_get_AutoExpoEnable(camera.cameraHandle(), &autoExp), S_OK);
    EXPECT_EQ(autoExp, 0);
    EXPECT_TRUE(exposure.expTimeSlider()->isEnabled());

    // A typed time goes on the step grid, to both sliders and the library.
    panel->setExpTimeStep(10000);
    // The handler has to be in place before the click that opens the dialog. Dialogs of another
    // type are passed on to the usual accepting handler.
    onDialog = [](QWidget* dialog) {
        auto* edit = qobject_cast<ZxExpTimeEditDialog*>(dialog);
        if (!edit) return apptest::acceptDialog()(dialog);
        edit->secondsBox()->setValue(0);
        // 0 s and 34.0 ms make 34000 microseconds. With a step of 10000 that goes to 30000, three
        // whole steps, which is what the library and the slider must then show.
        edit->millisecondsBox()->setValue(34.0);
        edit->onAccepted();  // as its OK button does
    };
    exposure.expTimeButton()->click();
    // Cleared so that a later dialog in this test does not get the time typed into it.
    onDialog = nullptr;
    EXPECT_EQ(libraryExpTime(camera), 30000u);
    EXPECT_EQ(exposure.expTimeSlider()->value(), camera.real2Slider(30000));
    APPTEST_SHOOT(*window, "ctrl_exposure.png");

    // The defaults: target, time on the grid and gain of the camera's
    // defaults.
    exposure.defaultsButton()->click();
    // The default time is passed through formatExpTime because the step of 10000 is still in
    // force; the raw default need not lie on the grid.
    EXPECT_EQ(libraryExpTime(camera),
              unsigned(panel->formatExpTime(camera.defParams.expTime.value)));
    EXPECT_EQ(exposure.gainSlider()->value(), camera.defParams.expGain.value);

    // A new mains step puts the time on its grid.
    camera.onExpTimeValueChanged(12345);
    // The step arrives in milliseconds and is kept in whole microseconds: 8.333333 becomes 8333.
    // The time of 12345 then falls to one step, 8333.
    panel->onExpTimeStepChanged(8.333333f);
    EXPECT_EQ(panel->expTimeStep(), 8333);
    EXPECT_EQ(libraryExpTime(camera), 8333u);
}

TEST_F(CtrlSlotsTest, ADarkFieldCaptureRunsToItsEndOrIsEndedByASecondPress) {
    ZxUCamera& camera = openListed(modelids::kModel09);
    // The capture gathers live frames, so the stream has to be running before the button is
    // pressed.
    ASSERT_TRUE(waitFor([&] { return camera.shownFps() > 0; }));
    auto& dfc = the<ZxDfcPanel>();
    if (dfc.isCollapse()) dfc.changePanelStatus();
    ASSERT_TRUE(dfc.captureButton()->isEnabled());
    // Three frames are few enough for the run to finish by itself; the long run below uses 99 so
    // that it can be interrupted.
    dfc.framesBox()->setValue(3);
    dfc.captureButton()->click();
    EXPECT_EQ(dfc.captureButton()->text(), g_ml->value("ids_stop"));
    // The caption doubles as the running state: it reads stop during the capture, and its return
    // to the capture text marks the end.
    ASSERT_TRUE(waitFor([&] { return dfc.captureButton()->text() == g_ml->value("ids_capture"); }));
    // The idle label is one space, not an empty text, so a comparison with an empty string would
    // fail.
    EXPECT_EQ(dfc.progressLabel()->text(), " ");
    ASSERT_NE(camera.darkField(), nullptr);
    EXPECT_TRUE(camera.darkField()->isDfcReady());
    EXPECT_TRUE(dfc.checkBox()->isEnabled());
    dfc.checkBox()->click();
    EXPECT_TRUE(camera.darkField()->isDfcEnabled());
    dfc.checkBox()->click();
    EXPECT_FALSE(camera.darkField()->isDfcEnabled());

    // A long capture shows its progress and ends at the second press.
    dfc.framesBox()->setValue(99);
    dfc.captureButton()->click();
    // Waiting for the progress text makes sure that the capture is under way, so the next press
    // ends a running capture.
    ASSERT_TRUE(waitFor([&] { return dfc.progressLabel()->text().endsWith(" / 99"); }));
    APPTEST_SHOOT(*window, "ctrl_dark_field.png");
    dfc.captureButton()->click();
    EXPECT_EQ(dfc.captureButton()->text(), g_ml->value("ids_capture"));
    EXPECT_TRUE(dfc.checkBox()->isEnabled());
    EXPECT_FALSE(camera.darkField()->isAccumulating());

    // A new frame size drops the dark frame: the switch is off and disabled.
    dfc.checkBox()->click();
    camera.dropDfc();
    // Lets queued events run, so that the loss of the dark frame has reached the panel before its
    // box is read.
    QApplication::processEvents();
    EXPECT_FALSE(dfc.checkBox()->isChecked());
    EXPECT_FALSE(dfc.checkBox()->isEnabled());
}

TEST_F(CtrlSlotsTest, TheTriggerModeTakesDarkFieldAndTheMainsStepAway) {
    ZxUCamera& camera = openListed(modelids::kModel09);
    auto& dfc = the<ZxDfcPanel>();
    auto& power = the<ZxPowerPanel>();
    // False stands for the trigger mode and true for the return to live video.
    panel->onCaptureModeChanged(false);
    EXPECT_FALSE(dfc.groupBox()->isEnabled());
    EXPECT_FALSE(power.groupBox()->isEnabled());
    panel->onCaptureModeChanged(true);
    EXPECT_TRUE(dfc.groupBox()->isEnabled());
    // On the way back the group follows the camera's flag; it must not be switched on for a model
    // without the setting.
    EXPECT_EQ(power.groupBox()->isEnabled(), camera.curParams.powerFreq.enabled);
}

TEST_F(CtrlSlotsTest, TheHistogramOfTheLiveFramesIsDrawnOnItsPanel) {
    openListed(modelids::kModel09);
    // Opening the panel installs the library's histogram hook.
    ZxHistPanel* histogram = panel->histPanel();
    if (histogram->isCollapse()) histogram->changePanelStatus();
    // Adds up the bins of all rows, so one filled bin in any channel is enough. It is evaluated
    // again and again while waiting, because the data arrives with the frames.
    const auto drawn = [&] {
        float sum = 0;
        for (int row = 0; row < ZxHistWidget::kRows; ++row)
            for (int bin = 0; bin < ZxHistWidget::kBins; ++bin)
                sum += histogram->histWidget()->bin(row, bin);
        return sum > 0;
    };
    ASSERT_TRUE(waitFor(drawn, 5000));
    APPTEST_SHOOT(*window, "ctrl_histogram.png");
}

}  // namespace
