// The USB camera's parameter slots: what each moved into the camera (read
// back from the library), what it kept and which events it sent; and the
// I/O line settings in the camera's order.
#include <QSignalSpy>

#include "camera/usb/ucam_params.h"
#include "tests/app/camera/usb/zx_ucamera_fixture.h"

namespace ucamtest {
namespace {

// The class adds nothing to the shared fixture; it gives these tests a suite name of their own.
class UcamSlotsTest : public UcamTest {};

// Works for the library's getters that fill a single int. The start value lies outside the ranges
// used here, so a getter that fails cannot look like a match, and a failing HRESULT is negative.
int readInt(HRESULT (*get)(HVandrelcam, int*), HVandrelcam h) {
    int v = -99999;
    EXPECT_GE(get(h, &v), 0);
    return v;
}

// Every row performs one slot call and then compares three things: the value kept in curParams,
// the value the library reports and the exact list of events sent.
TEST_F(UcamSlotsTest, EachSlotReachesTheCameraAndEchoes) {
    // Model23 has colour, a fan, a switched cooler and 12 bits, all of which the rows below need.
    ZxUCamera& cam = open(modelids::kModel23);
    // Manual exposure: no exposure events of the camera's own in between.
    cam.onAutoExpStateChanged(Qt::Unchecked);
    EXPECT_EQ(cam.curParams.autoExp.value, 0);
    // Lets whatever automatic exposure had already queued arrive now, before the rows start to
    // compare events exactly.
    spin(200);
    using C = ZxUCamera;
    const struct {
        const char* name;
        std::function<void(C&)> act;
        std::function<long long(HVandrelcam)> readBack;
        // A pointer to member names the slot a row is about, so one loop can check different
        // fields of CameraParam.
        stParam CameraParam::*slot;
        long long want;
        // An empty list is an expectation too: such a slot must send no event at all.
        Events events;
    } cases[] = {
        {"exposure target",
         [](C& c) { c.onExpTgtValueChanged(150); },
         [](HVandrelcam h) {
             unsigned short v = 0;
             g_lib->Vandrelcam_get_AutoExpoTarget(h, &v);
             return v;
         },
         &CameraParam::expTarget,
         150,
         {{EventAutoExpoTarget, 150}}},
        {"exposure time",
         [](C& c) { c.onExpTimeValueChanged(20000); },
         [](HVandrelcam h) {
             unsigned v = 0;
             g_lib->Vandrelcam_get_ExpoTime(h, &v);
             return v;
         },
         &CameraParam::expTime,
         20000,
         {{EventExpTimeLabel, 20000}}},
        {"gain",
         [](C& c) { c.onExpGainValueChanged(200); },
         [](HVandrelcam h) {
             unsigned short v = 0;
             g_lib->Vandrelcam_get_ExpoAGain(h, &v);
             return v;
         },
         &CameraParam::expGain,
         200,
         {{EventGainLabel, 200}}},
        {"hue",
         [](C& c) { c.onHueValueChanged(30); },
         [](HVandrelcam h) { return readInt(g_lib->Vandrelcam_get_Hue, h); },
         &CameraParam::hue,
         30,
         {{EventHue, 30}}},
        {"saturation",
         [](C& c) { c.onSatValueChanged(100); },
         [](HVandrelcam h) { return readInt(g_lib->Vandrelcam_get_Saturation, h); },
         &CameraParam::saturation,
         100,
         {{EventSaturation, 100}}},
        {"brightness",
         [](C& c) { c.onBriValueChanged(-20); },
         [](HVandrelcam h) { return readInt(g_lib->Vandrelcam_get_Brightness, h); },
         &CameraParam::brightness,
         -20,
         {{EventBrightness, -20}}},
        {"contrast",
         [](C& c) { c.onContrastValueChanged(40); },
         [](HVandrelcam h) { return readInt(g_lib->Vandrelcam_get_Contrast, h); },
         &CameraParam::contrast,
         40,
         {{EventContrast, 40}}},
        {"gamma",
         [](C& c) { c.onGammaValueChanged(120); },
         [](HVandrelcam h) { return readInt(g_lib->Vandrelcam_get_Gamma, h); },
         &CameraParam::gamma,
         120,
         {{EventGamma, 120}}},
        {"light frequency",
         [](C& c) { c.onLightFrequencyClicked(1, true); },
         [](HVandrelcam h) { return readInt(g_lib->Vandrelcam_get_HZ, h); },
         &CameraParam::powerFreq,
         1,
         {}},
        {"light frequency -1",
         [](C& c) { c.onLightFrequencyClicked(-1, true); },
         [](HVandrelcam h) { return readInt(g_lib->Vandrelcam_get_HZ, h); },
         &CameraParam::powerFreq,
         1,
         {}},
        {"speed",
         [](C& c) { c.onFrameSpeedLevelChanged(2); },
         [](HVandrelcam h) {
             unsigned short v = 0;
             g_lib->Vandrelcam_get_Speed(h, &v);
             return v;
         },
         &CameraParam::frameSpeed,
         2,
         {}},
        {"monochrome",
         [](C& c) { c.onColorModeClicked(0, false); },
         [](HVandrelcam h) { return readInt(g_lib->Vandrelcam_get_Chrome, h); },
         &CameraParam::mono,
         1,
         {{EventColorMode, 1}}},
        {"colour again",
         [](C& c) { c.onColorModeClicked(0, true); },
         [](HVandrelcam h) { return readInt(g_lib->Vandrelcam_get_Chrome, h); },
         &CameraParam::mono,
         0,
         {{EventColorMode, 0}}},
        {"vertical flip",
         [](C& c) { c.onVFlipClicked(true); },
         [](HVandrelcam h) { return readInt(g_lib->Vandrelcam_get_VFlip, h); },
         &CameraParam::vFlip,
         1,
         {}},
        {"temperature",
         [](C& c) { c.onWBTempValueChanged(5000); },
         [](HVandrelcam h) {
             // Temperature and tint can only be read as a pair, so this row and the tint row fetch
             // both and return their own half.
             int t = 0, n = 0;
             g_lib->Vandrelcam_get_TempTint(h, &t, &n);
             return t;
         },
         &CameraParam::wbTemp,
         5000,
         {{EventTemperature, 5000}}},
        {"tint",
         [](C& c) { c.onWBTintValueChanged(900); },
         [](HVandrelcam h) {
             int t = 0, n = 0;
             g_lib->Vandrelcam_get_TempTint(h, &t, &n);
             return n;
         },
         &CameraParam::wbTint,
         900,
         {{EventTint, 900}}},
        {"bit depth",
         [](C& c) { c.onBitdepthClicked(1); },
         [](HVandrelcam h) {
             // Bit depth, fan and cooler have no getter of their own here and are read through the
             // general option call with the option's number.
             int v = 0;
             g_lib->Vandrelcam_get_Option(h, ucam::kOptBitDepth, &v);
             return v;
         },
         &CameraParam::bitDepth,
         1,
         {}},
        {"fan",
         [](C& c) { c.onFanSpeedLevelChanged(1); },
         [](HVandrelcam h) {
             int v = 0;
             g_lib->Vandrelcam_get_Option(h, ucam::kOptFan, &v);
             return v;
         },
         &CameraParam::fanSpeed,
         1,
         {}},
        {"cooler on at -5 degrees",
         [](C& c) { c.onTecStatusChanged(true, -5); },
         [](HVandrelcam h) {
             // This reads the cooler's switch, not its target, so it yields 1 where the row wants
             // -50. The loop therefore skips the comparison, and the target is read after the
             // loop.
             int v = 0;
             g_lib->Vandrelcam_get_Option(h, ucam::kOptCooler, &v);
             return v;
         },
         &CameraParam::tecTarget,
         -50,
         {}},
    };
    // The rows share one camera and run in order, so some build on the one before. The -1 row for
    // the light frequency expects the 1 set just above it to remain, and the colour row undoes the
    // monochrome row.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared before each call, so the comparison below sees only this row's echoes.
        events.clear();
        c.act(cam);
        EXPECT_EQ((cam.curParams.*c.slot).value, c.want);
        if (c.slot != &CameraParam::tecTarget) {
            EXPECT_EQ(c.readBack(h()), c.want);
        }
        // Comparing the whole list also catches an extra or repeated echo, which a search for the
        // wanted event would miss.
        EXPECT_EQ(events, c.events);
    }
    // One call has to set both halves, the switch and the target. The slot takes whole degrees and
    // the camera gets tenths, so -5 becomes -50.
    EXPECT_EQ(cam.curParams.tecOn.value, 1);
    int target = 0;
    ASSERT_GE(g_lib->Vandrelcam_get_Option(h(), ucam::kOptCoolerTarget, &target), 0);
    EXPECT_EQ(target, -50);
}

// A value the camera refuses is not kept: the slot holds what the camera
// has, and that is what closing saves.
TEST_F(UcamSlotsTest, ARefusedValueIsNotKept) {
    ZxUCamera& cam = open(modelids::kModel23);
    cam.onHueValueChanged(25);
    // 999 is far outside the hue range, so the camera keeps 25 and the slot has to return to that.
    // Were 999 kept, closing would store a value the camera never had.
    cam.onHueValueChanged(999);
    EXPECT_EQ(cam.curParams.hue.value, 25);
    EXPECT_EQ(readInt(g_lib->Vandrelcam_get_Hue, h()), 25);
    cam.onGammaValueChanged(5);  // below the camera's range
    // No number is named here because what counts is that record and camera agree.
    EXPECT_EQ(cam.curParams.gamma.value, readInt(g_lib->Vandrelcam_get_Gamma, h()));
}

TEST_F(UcamSlotsTest, SharpnessKeepsTheHighHalfOfItsOption) {
    ZxUCamera& cam = open(modelids::kModel23);
    ASSERT_TRUE(cam.curParams.sharpness.enabled);
    // Written straight to the library, past the wrapper. The high half, 3, can then only survive
    // if the slot reads the option again before it merges its own value.
    ASSERT_GE(g_lib->Vandrelcam_put_Option(h(), ucam::kOptSharpening, 0x00030064), 0);
    cam.onSharpnessValueChanged(200);
    // The low half changes from 0x64, which is 100, to 0xC8, which is 200. The 3 in the high half
    // stays.
    EXPECT_EQ(option(ucam::kOptSharpening), 0x000300C8);
    EXPECT_EQ(cam.curParams.sharpness.value, 200);
    EXPECT_EQ(events, (Events{{EventSharpness, 200}}));
}

TEST_F(UcamSlotsTest, DefaultsGoBackWithTheirEchoes) {
    ZxUCamera& cam = open(modelids::kModel23);
    cam.onHueValueChanged(40);
    // Moves the white balance away from its default too, so that the second half of the test has
    // something to undo.
    cam.onWBTempValueChanged(4000);
    events.clear();
    cam.onColorDftClicked();
    const CameraParam& d = cam.defParams;
    // The expected values come from defParams, what the camera reported at opening, and not from
    // fixed numbers. The redraw comes last, after the values it shows, and its argument differs
    // between the groups: 3 for colour and 2 for white balance.
    EXPECT_EQ(events, (Events{{EventHue, int(d.hue.value)},
                              {EventSaturation, int(d.saturation.value)},
                              {EventBrightness, int(d.brightness.value)},
                              {EventContrast, int(d.contrast.value)},
                              {EventGamma, int(d.gamma.value)},
                              {EventRedrawPanel, 3}}));
    EXPECT_EQ(readInt(g_lib->Vandrelcam_get_Hue, h()), d.hue.value);
    events.clear();
    cam.onWBDftClicked();
    // Tint is echoed before temperature here, the same order as after a one-shot balance.
    EXPECT_EQ(events, (Events{{EventTint, int(d.wbTint.value)},
                              {EventTemperature, int(d.wbTemp.value)},
                              {EventRedrawPanel, 2}}));
}

TEST_F(UcamSlotsTest, OneShotWhiteBalanceComesBackOnTheGuiThread) {
    ZxUCamera& cam = open(modelids::kModel23);
    events.clear();
    // The callback is static and finds its camera through the context pointer. It is called
    // directly here, so the empty check that follows shows that it queues its result even when the
    // caller is already on the GUI thread.
    ZxUCamera::whiteBalanceCallback(5200, 1100, &cam);
    // Handed over, not handled on the caller's thread.
    EXPECT_TRUE(eventsOf(EventTint).empty());
    // Temperature is the last of the two echoes, so once it has arrived the tint must be there as
    // well.
    ASSERT_TRUE(waitFor([&] { return !eventsOf(EventTemperature).empty(); }));
    Events balance;
    // Automatic exposure is still on in this test and may send events of its own in between, so
    // only the two balance events are compared.
    for (const auto& e : events)
        if (e.first == EventTint || e.first == EventTemperature) balance.push_back(e);
    EXPECT_EQ(balance, (Events{{EventTint, 1100}, {EventTemperature, 5200}}));
    EXPECT_EQ(cam.curParams.wbTemp.value, 5200);
    EXPECT_EQ(cam.curParams.wbTint.value, 1100);
}

TEST_F(UcamSlotsTest, SlotsOfAClosedCameraDoNothing) {
    // Plugged in and enumerated but never opened: the object has a device record and no library
    // handle.
    plug(modelids::kModel09);
    ZxUCamera cam(enumerated());
    // This camera is a local one, so it gets its own spy for the events.
    QSignalSpy spy(&cam, &ZxCamera::sendEvent);
    cam.onHueValueChanged(10);
    cam.onExpTimeValueChanged(1000);
    cam.onSharpnessValueChanged(3);
    cam.onCaptureImageClicked();
    cam.onCurPreviewResIndexChanged(1);
    cam.onEventTrigger(TriggerSingle);
    cam.setIOControl(IOParam{});
    cam.onEventCome(4, 0);
    EXPECT_EQ(spy.count(), 0);
    // A closed camera answers with a marker value instead of a temperature, and loadParamsCfg
    // below returns null. Callers have to allow for both.
    EXPECT_EQ(cam.getTemp(), ZxCamera::kNoTemperature);
    EXPECT_EQ(cam.loadParamsCfg(), nullptr);
}

// Thirteen calls in the camera's order; the debouncer of line 2 is GPIO0's.
TEST_F(UcamSlotsTest, IoSettingsGoOutInThirteenCalls) {
    ZxUCamera& cam = open(modelids::kModel23);
    IOParam p;
    p.lineSelect = 2;
    p.gpioMode = 1;
    p.outputInverter = 1;
    p.inputActivation = 1;
    // The two debounce times differ so that the trace shows which one was sent.
    p.debouncerTimeIso = 111;
    p.debouncerTimeG0 = 222;
    // Distinct numbers let a setting be followed into its call: the delay of 16 must turn up as
    // {0, 16, 16} and the duration of 38 as {0, 38, 38}.
    p.triggerDelay = 16;
    p.outputMode = 2;
    p.strobeDelayMode = 1;
    p.strobeDelayTime = 36;
    p.strobeDuration = 38;
    p.userValue = 40;
    p.counterSource = 1;
    p.counterValue = 22;
    p.pwmSource = 1;
    const qint64 from = LibraryTrace::instance().mark();
    cam.setIOControl(p);
    std::vector<std::vector<int>> calls;
    for (const QByteArray& line :
         LibraryTrace::instance().linesSince(from, "Vandrelcam_IoControl")) {
        // Fields 1 to 3 are the line, the control number and the value; field 0 is skipped.
        const QList<QByteArray> args = line.split(',');
        calls.push_back({args.value(1).trimmed().toInt(), args.value(2).trimmed().toInt(),
                         args.value(3).trimmed().toInt()});
    }
    const std::vector<std::vector<int>> want = {
        {2, 4, 1},  {2, 8, 1},   {2, 10, 1}, {0, 38, 38}, {2, 12, 222}, {2, 20, 1}, {0, 22, 22},
        {2, 32, 2}, {0, 40, 40}, {0, 34, 1}, {0, 36, 36}, {0, 16, 16},  {2, 30, 1},
    };
    // The order is compared as well as the content. Some calls carry the selected line, 2, while
    // the others go out with 0 whichever line is chosen.
    EXPECT_EQ(calls, want);
    p.lineSelect = 0;
    const qint64 second = LibraryTrace::instance().mark();
    cam.setIOControl(p);
    const auto lines = LibraryTrace::instance().linesSince(second, "Vandrelcam_IoControl");
    ASSERT_EQ(lines.size(), 13);
    EXPECT_EQ(lines[4].split(',').value(3).trimmed().toInt(), 111);
}

}  // namespace
}  // namespace ucamtest
