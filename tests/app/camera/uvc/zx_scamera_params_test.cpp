// The UVC camera wrapper's parameter set, slots, default buttons, monitor,
// mains codes, exposure slider and region rectangles on simulated cameras
// of every device kind.
#include <climits>

#include "camera/uvc/exposure_code.h"
#include "camera/uvc/zx_scamera_rect.h"
#include "common/camera_param_store.h"
#include "tests/app/camera/uvc/zx_scamera_fixture.h"

namespace scamtest {
namespace {

using usbsim::UvcEntity;
// Short names for the two entities, so that a check reads as entity and selector number.
constexpr auto PU = UvcEntity::kProcessingUnit;
constexpr auto CT = UvcEntity::kCameraTerminal;

// The default name must match the one open() gives the camera, or values stored here before
// opening would land in a group the wrapper does not read.
QByteArray group(const char* name = "Sim camera") {
    return cameraSettingsGroup(QString::fromLatin1(name));
}

// Opens a camera of each kind in turn and compares which records are enabled. A disabled record
// means no slider, and its slot does nothing. The kind comes from the ids and the tunnel, and the
// extension unit makes a difference within kind 3.
TEST_F(ScamTest, TheParameterSetFollowsTheDeviceKind) {
    const struct {
        const char* what;
        Ids ids;
        int kind;
        bool xu;
        bool wbR, wbG, wbB, sharpness, denoise, hue, brightness, entry;
        long long autoWbMax;
        // True for the plain camera alone: the four others flip in the device, so the wrapper must
        // not mirror their frames as well.
        bool softwareFlips;
    } cases[] = {
        {"plain", kPlain, 3, false, false, false, false, false, false, true, true, false, 1, true},
        {"extension unit", kWithXu, 3, true, true, true, true, false, false, true, true, false, 2,
         false},
        {"kind 4", kKind4, 4, false, true, false, true, true, true, false, false, false, 2, false},
        // Kind 5 has no sharpness range: no slider for it.
        {"kind 5", kKind5, 5, false, true, false, true, false, true, false, false, false, 2, false},
        // Kind 6 has a denoise setter but no range.
        {"kind 6", kKind6, 6, false, true, true, true, true, false, false, true, true, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ZxSCamera& cam = open(c.ids);
        const CameraParam& p = cam.curParams;
        EXPECT_EQ(cam.camType(), c.kind);
        EXPECT_EQ(cam.xuCtrl(), c.xu);
        EXPECT_EQ(cam.isEXPROISupp(), c.xu);
        EXPECT_EQ(cam.isWBROISupp(), c.kind == 6);
        EXPECT_EQ(p.wbR.enabled, c.wbR);
        EXPECT_EQ(p.wbG.enabled, c.wbG);
        EXPECT_EQ(p.wbB.enabled, c.wbB);
        EXPECT_EQ(p.sharpness.enabled, c.sharpness);
        EXPECT_EQ(p.denoise.enabled, c.denoise);
        EXPECT_EQ(p.hue.enabled, c.hue);
        EXPECT_EQ(p.brightness.enabled, c.brightness);
        EXPECT_EQ(p.expTimeEntry.enabled, c.entry);
        EXPECT_EQ(p.autoWb.maximum, c.autoWbMax);
        EXPECT_EQ(cam.softwareHFlip(), c.softwareFlips);
        EXPECT_EQ(cam.softwareVFlip(), c.softwareFlips);
        // Two sizes: the last index is 1.
        EXPECT_TRUE(p.previewRes.enabled);
        // Maximum is an index, not a count. The snapshot record carries the same limit although it
        // is disabled.
        EXPECT_EQ(p.previewRes.maximum, 1);
        EXPECT_FALSE(p.snapRes.enabled);
        EXPECT_EQ(p.snapRes.maximum, 1);
        EXPECT_TRUE(p.expTime.enabled);
        EXPECT_FALSE(p.wbTint.enabled);
        EXPECT_FALSE(p.triggerTime.enabled);
        EXPECT_EQ(p.powerFreq.maximum, 2);
        // Destroys the wrapper before the next camera is plugged; cam and p refer into it and must
        // not be used past this point.
        camera.reset();
    }
}

// The store is filled before open, which reads it, limits each value to the device's range and
// writes the result to the device. Index 2 falls back to 1, the 640 x 480 size, and saturation
// 100000 to 128.
TEST_F(ScamTest, StoredValuesAreLimitedAndAppliedAtOpen) {
    const QByteArray g = group();
    cfgWrite(g.constData(), "PreviewResolution", 2);  // the count of sizes: one past the last
    cfgWrite(g.constData(), "Hue", 12);
    cfgWrite(g.constData(), "Saturation", 100000);
    cfgWrite(g.constData(), "Gamma", 150);
    ZxSCamera& cam = open(kPlain);
    EXPECT_EQ(cam.curParams.previewRes.value, 1);
    EXPECT_EQ(cam.device()->getResolution(), QSize(640, 480));
    EXPECT_EQ(cam.width(), 640);
    EXPECT_EQ(cam.curParams.hue.value, 12);
    EXPECT_EQ(control(PU, 0x06).cur, 12);
    EXPECT_EQ(cam.curParams.saturation.value, 128);  // the device's maximum
    EXPECT_EQ(control(PU, 0x07).cur, 128);
    EXPECT_EQ(control(PU, 0x09).cur, 150);
    // The defaults stay the device's own.
    EXPECT_EQ(cam.defParams.hue.value, 0);
    // Loading stored values must not touch defParams, as the default buttons send from it.
    EXPECT_EQ(cam.defParams.saturation.value, 64);
    EXPECT_EQ(cam.defParams.previewRes.value, 0);
}

// SetUp has emptied the store, so the device's defaults and the built-in rectangles apply. The
// centre runs from 400 to 600 thousandths: 512 to 768 of 1280 and 288 to 432 of 720. QRect's
// second point is inclusive, hence 767 and 431.
TEST_F(ScamTest, ANewCameraGetsTheDeviceDefaultsAndCentredRectangles) {
    ZxSCamera& cam = open(kKind6);
    EXPECT_EQ(cam.curParams.contrast.value, cam.defParams.contrast.value);
    EXPECT_EQ(cam.curParams.wbG.value, 32);  // kind 6's green is the contrast control
    QRect exposure, balance;
    cam.getRects(exposure, balance);
    const QRect centre(QPoint(512, 288), QPoint(767, 431));
    EXPECT_EQ(exposure, centre);
    EXPECT_EQ(balance, centre);
    // Sent to the device as x, width, y, height.
    EXPECT_EQ(tunnel(6), 512);
    EXPECT_EQ(tunnel(7), 256);
    EXPECT_EQ(tunnel(8), 288);
    EXPECT_EQ(tunnel(10), 144);
}

// A slot does three things with a value: stores it in curParams, writes it to the device and sends
// one event. The table pairs the slot with its record, event code and control, so a crossed wire
// in one of them shows up.
TEST_F(ScamTest, SlotsStoreWriteAndReport) {
    ZxSCamera& cam = open(kPlain);
    const struct {
        const char* what;
        void (ZxSCamera::*slot)(int);
        int value;
        stParam CameraParam::*record;
        int event;
        UvcEntity entity;
        uint8_t selector;
    } cases[] = {
        {"hue", &ZxSCamera::onHueValueChanged, -7, &CameraParam::hue, 19, PU, 0x06},
        {"saturation", &ZxSCamera::onSatValueChanged, 70, &CameraParam::saturation, 20, PU, 0x07},
        {"brightness", &ZxSCamera::onBriValueChanged, -5, &CameraParam::brightness, 23, PU, 0x02},
        {"contrast", &ZxSCamera::onContrastValueChanged, 40, &CameraParam::contrast, 22, PU, 0x03},
        {"gamma", &ZxSCamera::onGammaValueChanged, 200, &CameraParam::gamma, 21, PU, 0x09},
        {"temperature", &ZxSCamera::onWBTempValueChanged, 5000, &CameraParam::wbTemp, 15, PU, 0x0A},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        (cam.*c.slot)(c.value);
        EXPECT_EQ(events, (Events{{c.event, c.value}}));
        EXPECT_EQ((cam.curParams.*c.record).value, c.value);
        // The cast brings a 16-bit control value back to its sign, so that -7 compares equal even
        // when cur holds it as 0xFFF9.
        EXPECT_EQ(int16_t(control(c.entity, c.selector).cur), c.value);
    }
    // Records the kind does not have: nothing stored, sent or reported.
    events.clear();
    cam.onSharpnessValueChanged(5);
    cam.onWBRValueChanged(9);
    EXPECT_TRUE(events.empty());
    // The simulated device does have a sharpness value, 3; it stays because the plain kind's
    // record is disabled.
    EXPECT_EQ(control(PU, 0x08).cur, 3);
    EXPECT_EQ(cam.curParams.sharpness.value, 0);
}

// With no device object there is nothing to store, send or report, so the slots must return
// quietly. The kind is known before opening because it comes from the ids.
TEST_F(ScamTest, SlotsOfAClosedCameraDoNothing) {
    ZxSCamera& cam = make(kPlain);
    cam.onHueValueChanged(5);
    cam.onWBClicked();
    cam.onExpDftClicked();
    cam.onLightFrequencyClicked(0);
    cam.onCurPreviewResIndexChanged(1);
    cam.onMonitor();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(cam.camType(), 3);
    EXPECT_FALSE(cam.isWBSupp());
    EXPECT_EQ(cam.openDevice(), 1);  // not plugged: no capture
    // A failed open still leaves a device object behind until closeDevice, so a non-null device()
    // does not mean that the camera runs.
    EXPECT_NE(cam.device(), nullptr);
}

// With automatic exposure on, the device owns time and gain. Slider moves are stored and reported
// as events 6 and 7 but not written, and the monitor reports the device's own changes as 10 and 9.
// With it off the roles swap: the slider writes and the monitor keeps quiet.
TEST_F(ScamTest, WhileAutoExposureRunsTheSliderOnlyShowsAndTheMonitorReports) {
    ZxSCamera& cam = open(kPlain);
    ASSERT_TRUE(cam.curParams.autoExp.enabled);
    ASSERT_EQ(cam.curParams.autoExp.value, 1);
    const int64_t raw = control(CT, 0x04).cur;
    cam.onExpTimeValueChanged(5000);
    cam.onExpGainValueChanged(40);
    EXPECT_EQ(events, (Events{{6, 5000}, {7, 40}}));
    EXPECT_EQ(control(CT, 0x04).cur, raw);
    EXPECT_EQ(control(PU, 0x04).cur, 0);
    EXPECT_EQ(cam.curParams.expTime.value, 5000);

    // The device moves by itself: reported once, then quiet.
    setControl(CT, 0x04, 1000);
    setControl(PU, 0x04, 33);
    events.clear();
    cam.onMonitor();
    // The control counts in its own units, so the expected time is taken from the device object
    // and not from the 1000 set above.
    const long time = cam.device()->getExposureTime();
    EXPECT_EQ(events, (Events{{10, int(time)}, {9, 33}}));
    EXPECT_EQ(cam.curParams.expTime.value, time);
    events.clear();
    // The first pass stored what it reported, so the second finds no difference. Without that
    // update the same events would repeat at each tick.
    cam.onMonitor();
    EXPECT_TRUE(events.empty());

    // Off: the slider writes, the monitor leaves the exposure alone.
    cam.onAutoExpStateChanged(0);
    cam.onExpGainValueChanged(20);
    EXPECT_EQ(control(PU, 0x04).cur, 20);
    setControl(PU, 0x04, 50);
    events.clear();
    cam.onMonitor();
    EXPECT_TRUE(events.empty());
    // Quiet does not mean stopped: the monitor keeps running with automatic exposure off.
    EXPECT_TRUE(cam.monitorRunning());
}

// While automatic white balance is on, the monitor reads temperature, red, green and blue from the
// device, stores them and reports them in that order as events 15 to 18. Once it is switched off,
// a changed temperature on the device goes unreported.
TEST_F(ScamTest, TheMonitorReportsTheWhiteBalanceTheDeviceFinds) {
    ZxSCamera& cam = open(kKind6);
    ASSERT_NE(cam.curParams.autoWb.value, 0);
    // Kind 6: red is the focus control, green contrast, blue sharpness.
    setControl(PU, 0x0A, 5200);
    setControl(CT, 0x06, 77);
    setControl(PU, 0x03, 41);
    setControl(PU, 0x08, 6);
    events.clear();
    cam.onMonitor();
    const Events expected = {{15, 5200}, {16, 77}, {17, 41}, {18, 6}};
    // Exposure and gain may be reported first: only the balance is asked here.
    Events balance;
    for (const auto& e : events)
        if (e.first >= 15 && e.first <= 18) balance.push_back(e);
    EXPECT_EQ(balance, expected);
    EXPECT_EQ(cam.curParams.wbR.value, 77);
    cam.onAWBStateChanged(0);
    setControl(PU, 0x0A, 3000);
    events.clear();
    cam.onMonitor();
    for (const auto& e : events) EXPECT_FALSE(e.first >= 15 && e.first <= 18) << e.first;
}

// Panel and wire count in opposite directions, so the device gets 2 minus the choice: 0 becomes 2,
// and 1 stays 1. A choice outside 0 to 2, such as 7 or -1, is stored as 2 and sent as 0.
TEST_F(ScamTest, TheMainsChoiceIsSwappedForTheDeviceAndSentAgainAtOpen) {
    ZxSCamera& cam = open(kPlain);
    // The panel's 0 60 Hz, 1 50 Hz, 2 DC; the wire's 2 60 Hz, 1 50 Hz, 0 off.
    const struct {
        int choice;
        long long stored;
        int64_t wire;
    } cases[] = {{0, 0, 2}, {1, 1, 1}, {2, 2, 0}, {7, 2, 0}, {-1, 2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        events.clear();
        cam.onLightFrequencyClicked(c.choice, true);
        EXPECT_EQ(cam.curParams.powerFreq.value, c.stored);
        EXPECT_EQ(control(PU, 0x0D).cur, c.wire);
        // The exposure is read again whatever the choice.
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].first, 6);
        EXPECT_EQ(events[0].second, int(cam.device()->getExposureTime()));
    }
    cam.onLightFrequencyClicked(0);
    // Changes the device behind the wrapper's back, so the 2 found after reopening can only come
    // from open sending the stored choice again.
    setControl(PU, 0x0D, 1);
    reopen();
    EXPECT_EQ(control(PU, 0x0D).cur, 2);
    EXPECT_EQ(cam.curParams.powerFreq.value, 0);
    EXPECT_EQ(ZxSCamera::swapMainsCode(2), 2);
}

// A button sends one event per enabled record in a fixed order and closes with event 32 carrying
// the group: 1 exposure, 2 white balance, 3 colour, 4 miscellaneous. The one push shares group 2
// but leaves temperature and the automatic switch out.
TEST_F(ScamTest, DefaultButtonsSendTheDefaultsInTheirOrder) {
    ZxSCamera& cam = open(kKind6);
    const CameraParam& d = cam.defParams;
    // Moves red off its default so that the last check shows a real write.
    cam.onWBRValueChanged(5);
    cam.onHueValueChanged(3);  // kind 6 has no hue: stays out
    const struct {
        const char* what;
        std::function<void()> press;
        Events expected;
    } cases[] = {
        {"exposure",
         [&] { cam.onExpDftClicked(); },
         {{3, int(d.autoExp.value)}, {4, int(d.expTarget.value)}, {32, 1}}},
        {"white balance",
         [&] { cam.onWBDftClicked(); },
         {{18, int(d.wbB.value)},
          {17, int(d.wbG.value)},
          {16, int(d.wbR.value)},
          {15, int(d.wbTemp.value)},
          {12, 1},
          {32, 2}}},
        {"one push",
         [&] { cam.onWBClicked(); },
         {{16, int(d.wbR.value)}, {17, int(d.wbG.value)}, {18, int(d.wbB.value)}, {32, 2}}},
        {"colour",
         [&] { cam.onColorDftClicked(); },
         {{23, int(d.brightness.value)},
          {20, int(d.saturation.value)},
          {22, int(d.contrast.value)},
          {21, int(d.gamma.value)},
          {32, 3}}},
        {"miscellaneous", [&] { cam.onMiscDftClicked(); }, {{29, int(d.sharpness.value)}, {32, 4}}},
    };
    // The expected lists rest on both: a disabled temperature would send no event 15, and a
    // default of automatic exposure off takes the other branch, tested next.
    ASSERT_TRUE(d.wbTemp.enabled);
    ASSERT_TRUE(d.autoExp.value);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from an empty list, since an earlier button or the setup above may have left
        // events.
        events.clear();
        c.press();
        EXPECT_EQ(events, c.expected);
    }
    // The white-balance default wrote red back to the device (kind 6: focus).
    EXPECT_EQ(control(CT, 0x06).cur, d.wbR.value);
}

// The exposure button looks at the default of automatic exposure. When that is off there is no
// target to send, so event 4 gives way to the default time and gain, events 10 and 9.
TEST_F(ScamTest, AutoExposureOffSendsTheDefaultTimeAndGain) {
    cfgWrite(group().constData(), "AutoExposureEnable", 0);
    ZxSCamera& cam = open(kPlain);
    cam.defParams.autoExp.value = 0;  // as a camera without automatic exposure reports
    events.clear();
    cam.onExpDftClicked();
    const CameraParam& d = cam.defParams;
    EXPECT_EQ(events,
              (Events{{3, 0}, {10, int(d.expTime.value)}, {9, int(d.expGain.value)}, {32, 1}}));
}

// Leaving automatic mode has to bring back the user's gains, because the device may have moved
// them meanwhile.
TEST_F(ScamTest, ManualWhiteBalanceModeWritesTheStoredGainsAgain) {
    ZxSCamera& cam = open(kKind6);
    cam.onWBRValueChanged(21);
    cam.onWBGValueChanged(22);
    cam.onWBBValueChanged(5);
    // Zeroing the three controls stands in for such a move; they return to 21, 22 and 5 only if
    // the mode slot writes curParams again. The rewrite sends no events of its own, just 13 for
    // the mode.
    setControl(CT, 0x06, 0);
    setControl(PU, 0x03, 0);
    setControl(PU, 0x08, 0);
    events.clear();
    cam.onWBMode(0);
    EXPECT_EQ(events, (Events{{13, 0}}));
    EXPECT_EQ(control(CT, 0x06).cur, 21);
    EXPECT_EQ(control(PU, 0x03).cur, 22);
    EXPECT_EQ(control(PU, 0x08).cur, 5);
    EXPECT_EQ(tunnel(16), 0);  // the mode went through the tunnel
}

// Exposure spans several decades, so the slider position is not always the time itself. Range,
// real2Slider and slider2Real have to agree on one scale per kind.
TEST_F(ScamTest, TheExposureSliderScaleFollowsTheKind) {
    // logExpTime works in place through its pointer; taking t by value keeps the caller's number
    // intact.
    const auto code = [](long t) {
        logExpTime(&t);
        return t;
    };
    {
        SCOPED_TRACE("kind 3: one step per base-2 code");
        ZxSCamera& cam = open(kPlain);
        int lo = 0, hi = 0;
        cam.getExpSliderRange(100, 1000000, &lo, &hi);
        EXPECT_EQ(lo, 1);
        // Positions start at 1 for the code of the minimum, so the last one is the difference of
        // the two codes plus 1, and position 3 stands for the minimum's code plus 2.
        EXPECT_EQ(hi, int(code(1000000) - code(100) + 1));
        EXPECT_EQ(cam.real2Slider(1000000), hi);
        long t = code(100) + 2;
        powExpTime(&t);
        EXPECT_EQ(cam.slider2Real(3), t);
        camera.reset();
    }
    {
        SCOPED_TRACE("kind 4: one step per unit");
        ZxSCamera& cam = open(kKind4);
        int lo = 0, hi = 0;
        cam.getExpSliderRange(1, 999, &lo, &hi);
        EXPECT_EQ(lo, 1);
        EXPECT_EQ(hi, 999);
        EXPECT_EQ(cam.real2Slider(16), 16);
        EXPECT_EQ(cam.slider2Real(500), 500);
        camera.reset();
    }
    {
        SCOPED_TRACE("extension unit: the common cubic scale");
        ZxSCamera& cam = open(kWithXu);
        int lo = 0, hi = 0;
        cam.getExpSliderRange(100, 5000000, &lo, &hi);
        // The numbers fit time = position cubed / 25000: 5000 gives 5000000 and 2500 gives 625000.
        // Position 135 would give 98, below the minimum of 100, so the range starts at 136.
        EXPECT_EQ(lo, 136);
        EXPECT_EQ(hi, 5000);
        EXPECT_EQ(cam.slider2Real(2500), 625000);
    }
}

// These are plain functions and need no camera. Mirroring swaps the inclusive edges: across 1280
// the left edge becomes 1279 - right, so 0 to 99 turns into 1180 to 1279. Size is kept, and
// mirroring twice restores the rectangle.
TEST(ScamRect, MirroringAndThousandthsRoundTrip) {
    const struct {
        QRect rect;
        bool h, v;
        QRect mirrored;
    } cases[] = {
        {QRect(QPoint(0, 0), QPoint(99, 49)), true, false,
         QRect(QPoint(1180, 0), QPoint(1279, 49))},
        {QRect(QPoint(0, 0), QPoint(99, 49)), false, true, QRect(QPoint(0, 670), QPoint(99, 719))},
        {QRect(QPoint(10, 20), QPoint(29, 39)), true, true,
         QRect(QPoint(1250, 680), QPoint(1269, 699))},
        {QRect(QPoint(0, 0), QPoint(1279, 719)), true, true,
         QRect(QPoint(0, 0), QPoint(1279, 719))},
        {QRect(QPoint(5, 6), QPoint(7, 8)), false, false, QRect(QPoint(5, 6), QPoint(7, 8))},
    };
    for (const auto& c : cases) {
        const QRect m = scamMirror(c.rect, 1280, 720, c.h, c.v);
        EXPECT_EQ(m, c.mirrored);
        EXPECT_EQ(m.size(), c.rect.size());
        EXPECT_EQ(scamMirror(m, 1280, 720, c.h, c.v), c.rect);
    }
    // Whole thousandths of 1280 x 720 come back as they went.
    const QRect centre(QPoint(512, 288), QPoint(767, 431));
    // Thousandths use the edge just past the last pixel: 768 / 1280 = 600, where the inclusive 767
    // would not give a whole number. Coming back, 1 is taken off again, so 1000 of 640 ends at
    // 639.
    EXPECT_EQ(scamToThousandths(centre, 1280, 720), (ScamThousandths{400, 400, 600, 600}));
    EXPECT_EQ(scamFromThousandths({400, 400, 600, 600}, 1280, 720), centre);
    EXPECT_EQ(scamFromThousandths({0, 0, 1000, 1000}, 640, 480),
              QRect(QPoint(0, 0), QPoint(639, 479)));
}

// The wrapper shows rectangles as the user sees them but keeps them fixed in device terms. A flip
// moves the displayed rectangle and leaves deviceWbRect alone; a new rectangle from the panel is
// mirrored once on its way to the device.
TEST_F(ScamTest, RectanglesStayPutInDeviceTermsAcrossFlipsAndReReads) {
    ZxSCamera& cam = open(kKind6);
    cam.onHFlipClicked(true);
    // A tenth of the frame each way, at its top left.
    const QRect atLeft(QPoint(0, 0), QPoint(127, 71));
    // 1279 - 127 = 1152: the leftmost tenth on screen is the rightmost tenth of the sensor while
    // the horizontal flip is on.
    const QRect device(QPoint(1152, 0), QPoint(1279, 71));
    cam.onAuxRectChanged(atLeft, AuxRectWhiteBalance);
    // Shown at the left, sent at the right.
    EXPECT_EQ(cam.deviceWbRect(), device);
    EXPECT_EQ(tunnel(6), 1152);
    EXPECT_EQ(tunnel(7), 128);
    EXPECT_EQ(tunnel(8), 0);
    EXPECT_EQ(tunnel(10), 72);
    QRect exposure, balance;
    // Switching panels back and forth reads the rectangles repeatedly. A mirror applied once too
    // often would flip the result on alternate rounds.
    for (int panel : {1, 2, 1, 2}) {
        cam.onPanelHideStatusChanged(panel);
        cam.getRects(exposure, balance);
        EXPECT_EQ(balance, atLeft) << panel;
    }
    // Another axis: only it moves.
    cam.onVFlipClicked(true);
    cam.getRects(exposure, balance);
    EXPECT_EQ(balance, QRect(QPoint(0, 648), QPoint(127, 719)));
    cam.onHFlipClicked(false);
    cam.getRects(exposure, balance);
    EXPECT_EQ(balance, QRect(QPoint(1152, 648), QPoint(1279, 719)));
    EXPECT_EQ(cam.deviceWbRect(), device);
    // Stored as displayed, in thousandths, and loaded back the same.
    const QRect shown = balance;
    // Both checks after reopening need the flips restored too: the stored form is the displayed
    // one, and getting the same device rectangle from it takes the same vertical flip.
    reopen();
    cam.getRects(exposure, balance);
    EXPECT_EQ(balance, shown);
    EXPECT_EQ(cam.deviceWbRect(), device);
    // The inclusive right edge 1279 is stored as 1280 / 1280, the full 1000 thousandths.
    EXPECT_EQ(cfgRead(group().constData(), "WBRectRightP", -1, -1, 2000), 1000);
}

// After a failed open the resolution is 0 x 0 and the records were not filled from a device.
// Saving them at close would overwrite good settings, so 123 and 12 must survive, as must the hue
// against a slot call in between.
TEST_F(ScamTest, AnOpenThatFailedLeavesTheStoredSettingsAlone) {
    const QByteArray g = group();
    cfgWrite(g.constData(), "WBRectLeftP", 123);
    cfgWrite(g.constData(), "Hue", 12);
    ZxSCamera& cam = make(kPlain);  // nothing plugged: the capture cannot start
    EXPECT_EQ(cam.openDevice(), 1);
    ASSERT_NE(cam.device(), nullptr);
    EXPECT_EQ(cam.device()->getResolution(), QSize(0, 0));
    cam.onHueValueChanged(3);
    cam.closeDevice();
    EXPECT_EQ(cam.device(), nullptr);
    EXPECT_EQ(cfgRead(g.constData(), "WBRectLeftP", -1, -1, 2000), 123);
    EXPECT_EQ(cfgRead(g.constData(), "Hue", -1, -100, 100), 12);
}

// Close is the point where parameters reach the store, so the slots' values are looked up only
// afterwards, in the group made from the same name, slash included.
TEST_F(ScamTest, ClosingSavesTheParametersUnderTheDeviceName) {
    ZxSCamera& cam = open(kPlain, QStringLiteral("Lab/scope"));
    EXPECT_EQ(cam.displayName(), QStringLiteral("Video[Lab/scope]"));
    cam.onHueValueChanged(-9);
    cam.onCurPreviewResIndexChanged(1);
    cam.closeDevice();
    const QByteArray g = cameraSettingsGroup(QStringLiteral("Lab/scope"));
    EXPECT_EQ(cfgRead(g.constData(), "Hue", 0, -100, 100), -9);
    EXPECT_EQ(cfgRead(g.constData(), "PreviewResolution", -1, -1, 9), 1);
    // The snapshot index is saved as 1 as well, although the test called just the preview slot.
    EXPECT_EQ(cfgRead(g.constData(), "SnapResolution", -1, -1, 9), 1);
    // The rectangle was left at its centred default: 512 of 1280 is 400 thousandths.
    EXPECT_EQ(cfgRead(g.constData(), "ExpRectLeftP", -1, -1, 2000), 400);
    EXPECT_FALSE(cam.monitorRunning());
    EXPECT_EQ(cam.frameBytes(), 0u);
}

}  // namespace
}  // namespace scamtest
