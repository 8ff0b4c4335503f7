// The network camera wrapper: its parameter numbering as data, the
// white-balance rectangle's geometry, the red-blue swap, and the wrapper on
// the scripted cameras: opening from a record (and its variants), the
// parameter records, every slot and default button, the camera's own
// events, the rectangle through the flips, the resolution change's reopen
// and closing.
#include <QSignalSpy>
#include <random>

#include "camera/network/zx_ncamera_rect.h"
#include "camera/network/zx_ncamera_swap.h"
#include "tests/app/camera/network/zx_ncamera_fixture.h"

namespace ncamtest {
namespace {

using P = CameraParam;

// ---- Data --------------------------------------------------------------

TEST(NcamTables, EachIdFillsItsSlotAndReportsItsEvent) {
    const struct {
        int id;
        stParam P::*slot;
        int event;
    } expected[] = {
        {1, &P::expTime, 10},    {2, &P::expGain, 9},      {3, &P::expTarget, 4},
        {4, &P::wbTemp, 15},     {5, &P::wbTint, 14},      {6, &P::contrast, 22},
        {7, &P::hue, 19},        {8, &P::saturation, 20},  {9, &P::brightness, 23},
        {10, &P::gamma, 21},     {11, &P::autoExp, 3},     {12, &P::autoWb, 12},
        {13, &P::binSkip, 28},   {14, &P::powerFreq, 27},  {17, &P::expComp, 5},
        {18, &P::sharpness, 29}, {19, &P::wbR, 16},        {20, &P::wbG, 17},
        {21, &P::wbB, 18},       {22, &P::denoise, 30},    {36, &P::vFlip, -1},
        {37, &P::hFlip, -1},     {39, &P::previewRes, -1}, {128, &P::mono, -1},
        {129, &P::vFlip, -1},    {130, &P::hFlip, -1},
    };
    EXPECT_EQ(ncam::kParamIds.size(), std::size(expected));
    for (const auto& e : expected) {
        SCOPED_TRACE(e.id);
        const ncam::ParamId* p = ncam::findParamId(e.id);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(p->slot == e.slot);
        EXPECT_EQ(p->event, e.event);
    }
    for (int id : {0, 15, 16, 23, 32, 33, 34, 35, 38, 131})
        EXPECT_EQ(ncam::findParamId(id), nullptr);
}

TEST(NcamTables, PanelSlotsPutTheirIdAndSendTheirOwnEvent) {
    using namespace ncam;
    const struct {
        Slot slot;
        int id, event;
    } expected[] = {
        {SlotAutoExp, 11, -1}, {SlotLowLight, 17, -1},  {SlotExpTarget, 3, 4},
        {SlotExpTime, 1, 6},   {SlotExpGain, 2, 7},     {SlotAutoWb, 12, 12},
        {SlotWbTemp, 4, 15},   {SlotWbTint, 5, 14},     {SlotWbR, 19, 16},
        {SlotWbG, 20, 17},     {SlotWbB, 21, 18},       {SlotHue, 7, 19},
        {SlotSat, 8, 20},      {SlotBri, 9, 23},        {SlotContrast, 6, 22},
        {SlotGamma, 10, 21},   {SlotSharpness, 18, 29}, {SlotDenoise, 22, 30},
        {SlotMono, 128, -1},   {SlotFrequency, 14, -1},
    };
    ASSERT_EQ(std::size(expected), size_t(SlotCount));
    for (const auto& e : expected) {
        SCOPED_TRACE(e.slot);
        EXPECT_EQ(kSlots[e.slot].id, e.id);
        EXPECT_EQ(kSlots[e.slot].event, e.event);
    }
}

// ---- Rectangle geometry ------------------------------------------------

TEST(NcamRect, TheCameraGetsWholePixelsAndARoundTripIsTheIdentity) {
    const int W = 640, H = 480;
    const QRect r(QPoint(100, 50), QPoint(199, 149));  // 100 x 100
    const struct {
        bool h, v;
        ncam::CameraRect camera;
    } cases[] = {
        {false, false, {100, 50, 100, 100}},
        {true, false, {W - 1 - 199, 50, 100, 100}},
        {false, true, {100, H - 1 - 149, 100, 100}},
        // Both flips: left W - 1 - r, top H - 1 - b, width r - l + 1, height b - t + 1.
        {true, true, {W - 1 - 199, H - 1 - 149, 100, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.h * 2 + c.v);
        const ncam::CameraRect cam = ncam::viewToCamera(r, W, H, c.h, c.v);
        EXPECT_EQ(cam.left, c.camera.left);
        EXPECT_EQ(cam.top, c.camera.top);
        EXPECT_EQ(cam.width, c.camera.width);
        EXPECT_EQ(cam.height, c.camera.height);
        QRect back = r;
        for (int round = 0; round < 5; ++round)
            back = ncam::cameraToView(ncam::viewToCamera(back, W, H, c.h, c.v), W, H, c.h, c.v);
        EXPECT_EQ(back, r);
    }
    // The whole frame mirrors onto itself.
    const QRect whole(0, 0, W, H);
    EXPECT_EQ(ncam::mirrorRect(whole, W, H, true, true), whole);
}

// ---- Red-blue swap -----------------------------------------------------

TEST(NcamSwap, EveryWidthSwapsItsPixelsAndLeavesTheRowPaddingAlone) {
    std::mt19937 random(7);
    std::vector<int> widths;
    for (int w = 1; w <= 50; ++w) widths.push_back(w);
    widths.push_back(1920);
    widths.push_back(1921);
    for (int w : widths) {
        SCOPED_TRACE(w);
        const int h = 3, stride = (w * 24 + 31) / 32 * 4;
        std::vector<uint8_t> frame(size_t(stride) * h);
        for (uint8_t& b : frame) b = uint8_t(random());
        std::vector<uint8_t> expected = frame;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                std::swap(expected[y * stride + 3 * x], expected[y * stride + 3 * x + 2]);
        std::vector<uint8_t> fast = frame, plain = frame;
        ncam::swapRedBlue(fast.data(), w, h);
        ncam::swapRedBlueScalar(plain.data(), w, h);
        EXPECT_EQ(fast, expected);
        EXPECT_EQ(plain, expected);
    }
}

// ---- Opening -------------------------------------------------------------

TEST_F(NcamTest, ARecordOpensStreamsAndClosesWithoutStoringParameters) {
    const OrvixnamDevice a = record("~SIMNET-A");
    make(a);
    EXPECT_EQ(camera->camType(), 2);
    EXPECT_EQ(camera->displayName(), "Video[SimNet A]");
    EXPECT_TRUE(camera->isWBROISupp());
    EXPECT_FALSE(camera->isWBSupp());  // not before it is open
    ASSERT_EQ(camera->openDevice(), 0);
    EXPECT_TRUE(camera->isWBSupp());
    EXPECT_EQ(camera->width(), 640);
    EXPECT_EQ(camera->height(), 480);
    EXPECT_EQ(camera->frameBytes(), size_t(640 * 3 * 480));
    EXPECT_EQ(camera->resolutions(), (QList<QSize>{{640, 480}, {320, 240}}));
    ASSERT_TRUE(framesArrive(3));
    EXPECT_GT(camera->shownFps(), 0.0f);
    EXPECT_FALSE(camera->fpsInfo().endsWith(": 0"));
    // Red first now: red = x ^ y, green = y, blue steps with x.
    const uchar* data = camera->frameData();
    for (const QPoint& p : {QPoint(0, 0), QPoint(5, 9), QPoint(300, 200), QPoint(639, 479)}) {
        const uchar* px = data + p.y() * 640 * 3 + p.x() * 3;
        EXPECT_EQ(px[0], (p.x() ^ p.y()) & 255) << p.x() << "," << p.y();
        EXPECT_EQ(px[1], p.y() & 255);
    }
    EXPECT_EQ(uchar(data[3 * 1 + 2] - data[2]), 1);

    apptest::clearNamJournal();
    camera->onHueValueChanged(12);
    camera->closeDevice();
    EXPECT_FALSE(camera->isOpen());
    EXPECT_EQ(camera->frameBytes(), 0u);
    EXPECT_EQ(camera->frameCount(), 0u);
    EXPECT_EQ(calls(), (Calls{"Put 7 12", "Close"}));
    // Network parameters are not kept between sessions.
    EXPECT_TRUE(apptest::readStoreFile().isEmpty())
        << apptest::readStoreFile().keys().join(",").toStdString();
    // Closed: slots and frames do nothing.
    camera->onHueValueChanged(13);
    camera->onEventCome(VANDRELNAM_EVENT_IMAGE, 0);
    EXPECT_EQ(calls().size(), 2u);
}

TEST_F(NcamTest, AFailingOpenOrStartIsToldAndLeavesNoFrameBuffer) {
    simFailOpen("~SIMNET-B", true);
    make(record("~SIMNET-B"));
    EXPECT_EQ(camera->openDevice(), 1);
    EXPECT_FALSE(camera->isOpen());
    EXPECT_EQ(camera->frameBytes(), 0u);
    EXPECT_EQ(calls(), (Calls{"Open ~SIMNET-B"}));
    // A record the library does not know.
    OrvixnamDevice unknown = record("~SIMNET-A");
    std::strcpy(unknown.id, "~NOWHERE");
    make(unknown);
    EXPECT_EQ(camera->openDevice(), 1);
    EXPECT_TRUE(events.empty());
}

TEST_F(NcamTest, TheRecordGivesRangesAndSupportTheCameraTheValues) {
    simChange("~SIMNET-A", 7, 33);  // set while closed: read at open
    simChange("~SIMNET-A", 39, 1);
    open("~SIMNET-A");
    const CameraParam& d = camera->defParams;
    const CameraParam& c = camera->curParams;
    struct Expect {
        const char* what;
        stParam P::*slot;
        long long def, min, max;
        bool enabled;
    };
    const Expect ranges[] = {
        {"exposure", &P::expTime, 20000, 100, 2000000, true},
        {"gain", &P::expGain, 100, 100, 500, true},
        {"auto exposure (supported, so on)", &P::autoExp, 1, 0, 1, true},
        {"hue", &P::hue, 0, -180, 180, true},
        {"mains", &P::powerFreq, 1, 0, 2, true},
        {"red gain", &P::wbR, 0, -127, 127, true},
        {"colour mode", &P::mono, 0, 0, 1, true},
        {"flips", &P::vFlip, 0, 0, 1, true},
        {"exact time entry", &P::expTimeEntry, 0, 0, 0, true},
        {"trigger number", &P::triggerNumber, 1, 1, 65534, false},
        {"cooler", &P::tecOn, 0, 0, 1, false},
        {"bit depth", &P::bitDepth, 0, 0, 0, false},
        {"preview resolution", &P::previewRes, 0, 0, 0, false},
    };
    for (const Expect& e : ranges) {
        SCOPED_TRACE(e.what);
        EXPECT_EQ((d.*e.slot).value, e.def);
        EXPECT_EQ((d.*e.slot).minimum, e.min);
        EXPECT_EQ((d.*e.slot).maximum, e.max);
        EXPECT_EQ((d.*e.slot).enabled, e.enabled);
        EXPECT_EQ((c.*e.slot).enabled, e.enabled);
    }
    // Values from the camera: the hue set before, the resolution in both slots.
    EXPECT_EQ(c.hue.value, 33);
    EXPECT_EQ(c.previewRes.value, 1);
    EXPECT_EQ(c.snapRes.value, 1);
    EXPECT_EQ(c.autoExp.value, 1);
    EXPECT_EQ(camera->width(), 320);
    // A closed camera has no record.
    camera->closeDevice();
    EXPECT_EQ(camera->loadParamsCfg(), nullptr);
}

// The library copies whole frames of the camera's size: a camera whose size
// grows while it streams gets a buffer that fits before the next copy.
TEST_F(NcamTest, TheFrameBufferFollowsACameraWhoseSizeChanged) {
    simChange("~SIMNET-A", 39, 1);
    open("~SIMNET-A");
    ASSERT_EQ(camera->width(), 320);
    ASSERT_TRUE(framesArrive(1));
    simChange("~SIMNET-A", 39, 0);
    ASSERT_TRUE(waitFor([&] { return camera->width() == 640; }));
    ASSERT_TRUE(framesArrive(2));
    EXPECT_EQ(camera->height(), 480);
    EXPECT_EQ(camera->frameBytes(), size_t(640 * 3 * 480));
}

// The colour-mode switch follows the way the capability word says the
// camera balances white; an absent id is unsupported.
TEST_F(NcamTest, RecordVariantsDecideWhatIsSupported) {
    const auto absent = [](OrvixnamDevice d, std::initializer_list<int> ids) {
        for (int id : ids) d.para[id].absent = 1;
        return d;
    };
    const OrvixnamDevice a = record("~SIMNET-A"), b = record("~SIMNET-B"), c = record("~SIMNET-C");
    const struct {
        const char* what;
        OrvixnamDevice device;
        bool colourMode;
    } cases[] = {
        {"gains, all there", a, true},
        {"gains, one left", absent(a, {19, 20}), true},
        {"gains, none", absent(a, {19, 20, 21}), false},
        {"gains word wins over temperature", absent(a, {19, 20, 21, 12}), false},
        {"switch alone", b, true},
        {"switch alone, no switch", absent(b, {12}), false},
        {"temperature and tint", c, true},
        {"tint only", absent(c, {4}), true},
        {"neither", absent(c, {4, 5}), false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        open(k.device);
        EXPECT_EQ(camera->curParams.mono.enabled, k.colourMode);
        EXPECT_EQ(camera->isWBSupp(), k.colourMode);
    }
    open(c);
    EXPECT_FALSE(camera->curParams.autoWb.enabled);
    EXPECT_FALSE(camera->isWBROISupp());
    // Automatic exposure, where the camera has it, starts on whatever the
    // record's default.
    OrvixnamDevice offByDefault = a;
    offByDefault.para[11].def = 0;
    open(offByDefault);
    EXPECT_EQ(camera->defParams.autoExp.value, 1);
    open(absent(offByDefault, {11}));
    EXPECT_FALSE(camera->defParams.autoExp.enabled);
    EXPECT_EQ(camera->defParams.autoExp.value, 0);
}

// ---- Slots ---------------------------------------------------------------

using IntSlot = void (ZxNCamera::*)(int);

TEST_F(NcamTest, EachSlotPutsItsIdSendsItsEventAndStoresTheValue) {
    const struct {
        const char* what;
        IntSlot slot;
        int value;
        std::string put;
        int event;
        stParam P::*stored;
        long long storedValue;
    } cases[] = {
        {"auto exposure on", &ZxNCamera::onAutoExpStateChanged, 2, "Put 11 1", -1, &P::autoExp, 1},
        {"auto exposure off", &ZxNCamera::onAutoExpStateChanged, 0, "Put 11 0", -1, &P::autoExp, 0},
        {"low light", &ZxNCamera::onLowLightCompStateChanged, 2, "Put 17 1", -1, &P::expComp, 1},
        {"target", &ZxNCamera::onExpTgtValueChanged, 90, "Put 3 90", 4, &P::expTarget, 90},
        {"time", &ZxNCamera::onExpTimeValueChanged, 5000, "Put 1 5000", 6, &P::expTime, 5000},
        {"gain", &ZxNCamera::onExpGainValueChanged, 250, "Put 2 250", 7, &P::expGain, 250},
        {"tint", &ZxNCamera::onWBTintValueChanged, 900, "Put 5 900", 14, &P::wbTint, 900},
        {"red", &ZxNCamera::onWBRValueChanged, -5, "Put 19 -5", 16, &P::wbR, -5},
        {"green", &ZxNCamera::onWBGValueChanged, 6, "Put 20 6", 17, &P::wbG, 6},
        {"blue", &ZxNCamera::onWBBValueChanged, 7, "Put 21 7", 18, &P::wbB, 7},
        {"hue", &ZxNCamera::onHueValueChanged, -20, "Put 7 -20", 19, &P::hue, -20},
        {"saturation", &ZxNCamera::onSatValueChanged, 100, "Put 8 100", 20, &P::saturation, 100},
        {"brightness", &ZxNCamera::onBriValueChanged, 4, "Put 9 4", 23, &P::brightness, 4},
        {"contrast", &ZxNCamera::onContrastValueChanged, 8, "Put 6 8", 22, &P::contrast, 8},
        {"gamma", &ZxNCamera::onGammaValueChanged, 120, "Put 10 120", 21, &P::gamma, 120},
        {"sharpness", &ZxNCamera::onSharpnessValueChanged, 30, "Put 18 30", 29, &P::sharpness, 30},
        {"denoise", &ZxNCamera::onDenoiseValueChanged, 40, "Put 22 40", 30, &P::denoise, 40},
        {"white balance off", &ZxNCamera::onWBTempValueChanged, 5000, "Put 4 5000", 15, &P::wbTemp,
         5000},
    };
    open("~SIMNET-A");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        apptest::clearNamJournal();
        events.clear();
        (camera.get()->*c.slot)(c.value);
        EXPECT_EQ(calls(), Calls{c.put});
        const Events expected = c.event < 0 ? Events{} : Events{{c.event, c.value}};
        EXPECT_EQ(events, expected);
        EXPECT_EQ((camera->curParams.*c.stored).value, c.storedValue);
    }
    // Closed, every one of them does nothing.
    camera->closeDevice();
    apptest::clearNamJournal();
    events.clear();
    for (const auto& c : cases) (camera.get()->*c.slot)(c.value);
    camera->onAWBStateChanged(1);
    camera->onWBClicked();
    camera->onColorModeClicked(0, false);
    camera->onVFlipClicked(true);
    camera->onLightFrequencyClicked(0);
    camera->onExpDftClicked();
    camera->onWBDftClicked();
    camera->onColorDftClicked();
    camera->onMiscDftClicked();
    EXPECT_TRUE(calls().empty());
    EXPECT_TRUE(events.empty());
}

TEST_F(NcamTest, SlotsWithConditionsPutOnlyWhatTheirConditionAllows) {
    open("~SIMNET-A");
    QSignalSpy rects(camera.get(), &ZxCamera::auxRectChanged);
    const auto step = [&](const std::function<void()>& act) {
        apptest::clearNamJournal();
        events.clear();
        act();
        return calls();
    };
    // Automatic white balance: only a change is put, and the rectangle redrawn.
    EXPECT_TRUE(step([&] { camera->onAWBStateChanged(0); }).empty());
    EXPECT_EQ(rects.count(), 0);
    EXPECT_EQ(step([&] { camera->onAWBStateChanged(1); }), Calls{"Put 12 1"});
    EXPECT_EQ(events, (Events{{EventAutoWhiteBalance, 1}}));
    EXPECT_EQ(rects.count(), 1);
    // While it balances by itself a temperature is only shown and kept.
    EXPECT_TRUE(step([&] { camera->onWBTempValueChanged(4000); }).empty());
    EXPECT_EQ(events, (Events{{EventTemperature, 4000}}));
    EXPECT_EQ(camera->curParams.wbTemp.value, 4000);
    EXPECT_EQ(step([&] { camera->onWBClicked(); }), Calls{"Put 12 1"});
    // Colour mode: monochrome is the switch's opposite.
    EXPECT_EQ(step([&] { camera->onColorModeClicked(0, false); }), Calls{"Put 128 1"});
    EXPECT_EQ(camera->curParams.mono.value, 1);
    EXPECT_EQ(step([&] { camera->onColorModeClicked(0, true); }), Calls{"Put 128 0"});
    // Mains frequency: -1 ignored, DC puts only its id, 50 Hz reads the
    // exposure time back.
    EXPECT_TRUE(step([&] { camera->onLightFrequencyClicked(-1); }).empty());
    EXPECT_EQ(step([&] { camera->onLightFrequencyClicked(2); }), Calls{"Put 14 2"});
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(camera->curParams.powerFreq.value, 2);
    simChange("~SIMNET-A", 1, 33333);
    QApplication::processEvents();
    EXPECT_EQ(step([&] { camera->onLightFrequencyClicked(1); }), Calls{"Put 14 1"});
    EXPECT_EQ(events, (Events{{EventExpTime, 33333}}));
    EXPECT_EQ(camera->curParams.expTime.value, 33333);
    // Flips: 36 and 37 where the record has them.
    EXPECT_EQ(step([&] { camera->onVFlipClicked(true); }), Calls{"Put 36 1"});
    EXPECT_EQ(step([&] { camera->onHFlipClicked(true); }), Calls{"Put 37 1"});
    EXPECT_EQ(camera->curParams.vFlip.value, 1);
    EXPECT_EQ(camera->curParams.hFlip.value, 1);

    // The other camera: switch-balanced, automatic exposure after a mains
    // change, and 36 absent so it flips vertically by 129.
    open("~SIMNET-B");
    EXPECT_EQ(step([&] { camera->onLightFrequencyClicked(0); }), (Calls{"Put 14 0", "Put 11 1"}));
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(camera->curParams.autoExp.value, 1);
    EXPECT_EQ(step([&] { camera->onVFlipClicked(true); }), Calls{"Put 129 1"});
    EXPECT_EQ(step([&] { camera->onHFlipClicked(true); }), Calls{"Put 37 1"});
    // Flagged absent in the record: the flips fall back, sharpness and
    // noise reduction are not put.
    OrvixnamDevice bare = record("~SIMNET-A");
    for (int id : {36, 37, 18, 22}) bare.para[id].absent = 1;
    open(bare);
    EXPECT_EQ(step([&] { camera->onHFlipClicked(true); }), Calls{"Put 130 1"});
    EXPECT_TRUE(step([&] {
                    camera->onSharpnessValueChanged(50);
                    camera->onDenoiseValueChanged(50);
                }).empty());
    EXPECT_TRUE(events.empty());
}

TEST_F(NcamTest, DefaultButtonsPutTheRecordsDefaultsAndRedrawTheirPanel) {
    OrvixnamDevice a = record("~SIMNET-A");
    a.para[5].absent = 1;   // no tint
    a.para[22].absent = 1;  // no noise reduction
    open(a);
    const auto press = [&](const std::function<void()>& act) {
        apptest::clearNamJournal();
        events.clear();
        act();
        return calls();
    };
    // Automatic exposure on: the target only.
    EXPECT_EQ(press([&] { camera->onExpDftClicked(); }), Calls{"Put 3 120"});
    EXPECT_EQ(events, (Events{{EventAutoExpoTarget, 120}, {EventRedrawPanel, 1}}));
    // Off: time and gain, the time kept as the current one.
    camera->onAutoExpStateChanged(0);
    camera->onExpTimeValueChanged(777);
    EXPECT_EQ(press([&] { camera->onExpDftClicked(); }), (Calls{"Put 1 20000", "Put 2 100"}));
    EXPECT_EQ(events, (Events{{EventExpTime, 20000}, {EventGain, 100}, {EventRedrawPanel, 1}}));
    EXPECT_EQ(camera->curParams.expTime.value, 20000);
    // White balance: the supported ones of temperature, tint and the gains.
    EXPECT_EQ(press([&] { camera->onWBDftClicked(); }),
              (Calls{"Put 4 6503", "Put 19 0", "Put 20 0", "Put 21 0"}));
    EXPECT_EQ(events, (Events{{EventTemperature, 6503},
                              {EventRedGain, 0},
                              {EventGreenGain, 0},
                              {EventBlueGain, 0},
                              {EventRedrawPanel, 2}}));
    // Colour: all five, without asking.
    camera->onHueValueChanged(50);
    EXPECT_EQ(press([&] { camera->onColorDftClicked(); }),
              (Calls{"Put 7 0", "Put 8 128", "Put 9 0", "Put 6 0", "Put 10 100"}));
    EXPECT_EQ(events.back(), (std::pair<int, int>(EventRedrawPanel, 3)));
    EXPECT_EQ(camera->curParams.hue.value, 0);
    // Misc: noise reduction is absent, sharpness is put.
    EXPECT_EQ(press([&] { camera->onMiscDftClicked(); }), Calls{"Put 18 10"});
    EXPECT_EQ(events, (Events{{EventSharpness, 10}, {EventRedrawPanel, 4}}));
}

// ---- The camera's own events -------------------------------------------

TEST_F(NcamTest, TheCamerasChangesReachThePanelsUnlessASliderIsHeld) {
    open("~SIMNET-C");  // no automatic white balance (id 12)
    const struct {
        int id, value;
        Events expected;
    } cases[] = {
        {2, 300, {{EventGain, 300}}},
        {1, 4242, {{EventExpTime, 4242}}},
        {7, -9, {{EventHue, -9}}},
        {19, 11, {{EventRedGain, 11}}},
        {14, 0, {{EventLightFrequency, 0}}},
        {13, 1, {{EventBinning, 1}}},
        {17, 1, {{EventLowLight, 1}}},
        {32, 10, {}},  // the rectangle has no event
        {36, 1, {}},   // nor the flips
        {128, 1, {}},  // nor the colour mode
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        events.clear();
        simChange("~SIMNET-C", c.id, c.value);
        spin(30);
        EXPECT_EQ(events, c.expected);
    }
    EXPECT_EQ(camera->curParams.expTime.value, 4242);
    // A parameter the camera cannot read reports 0.
    events.clear();
    simRaise(VANDRELNAM_EVENT_PARA, 12);
    ASSERT_TRUE(waitFor([&] { return !events.empty(); }));
    EXPECT_EQ(events, (Events{{EventAutoWhiteBalance, 0}}));

    // Held slider: nothing, not even the stored exposure time.
    camera->onSliderPressed();
    events.clear();
    simChange("~SIMNET-C", 1, 5151);
    simChange("~SIMNET-C", 2, 222);
    spin(60);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(camera->curParams.expTime.value, 4242);
    camera->onSliderReleased();
    simChange("~SIMNET-C", 2, 223);
    ASSERT_TRUE(waitFor([&] { return !events.empty(); }));
    EXPECT_EQ(events, (Events{{EventGain, 223}}));

    // A library error is a device error; other codes are nothing.
    events.clear();
    camera->onEventCome(VANDRELNAM_EVENT_LIST, 0);
    camera->onEventCome(77, 0);
    camera->onEventCome(VANDRELNAM_EVENT_ERROR, 0);
    EXPECT_EQ(events, (Events{{EventError, ErrorDevice}}));
    // Closed: a change is not read.
    camera->closeDevice();
    events.clear();
    camera->onEventCome(VANDRELNAM_EVENT_PARA, 2);
    EXPECT_TRUE(events.empty());
}

// ---- White-balance rectangle --------------------------------------------

TEST_F(NcamTest, TheRectangleStartsCentredOrStoredAndOnlyTheWhiteBalanceOneIsSent) {
    open("~SIMNET-A");
    QRect exposure(1, 2, 3, 4), balance;
    camera->getRects(exposure, balance);
    EXPECT_EQ(exposure, QRect(1, 2, 3, 4));  // left as the caller set it
    EXPECT_EQ(balance, QRect(QPoint(160, 120), QPoint(479, 359)));
    // Stored edges, one beyond the frame clamped to it.
    const QByteArray group = cameraSettingsGroup("SimNet A");
    cfgWrite(group.constData(), "WBRectLeftP", 10);
    cfgWrite(group.constData(), "WBRectTopP", 20);
    cfgWrite(group.constData(), "WBRectRightP", 5000);
    cfgWrite(group.constData(), "WBRectBottomP", 220);
    open("~SIMNET-A");
    EXPECT_EQ(camera->wbRect(), QRect(QPoint(10, 20), QPoint(639, 219)));

    // An exposure rectangle is not the network camera's: nothing put.
    const QRect view(QPoint(100, 50), QPoint(199, 149));
    apptest::clearNamJournal();
    camera->onAuxRectChanged(view, AuxRectExposure);
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(camera->wbRect(), QRect(QPoint(10, 20), QPoint(639, 219)));
    // Both flips: left W - 1 - r, top H - 1 - b, width and height whole.
    camera->onVFlipClicked(true);
    camera->onHFlipClicked(true);
    apptest::clearNamJournal();
    camera->onAuxRectChanged(view, AuxRectWhiteBalance);
    EXPECT_EQ(calls(), (Calls{"Put 32 440", "Put 33 330", "Put 34 100", "Put 35 100"}));
    EXPECT_EQ(camera->wbRect(), view);
}

TEST_F(NcamTest, ReReadingTheRectangleChangesNothingAndAFlipMirrorsOneAxis) {
    open("~SIMNET-A");
    QSignalSpy changed(camera.get(), &ZxCamera::auxRectChanged);
    const QRect view(QPoint(100, 50), QPoint(199, 149));
    camera->onAuxRectChanged(view, AuxRectWhiteBalance);
    for (int i = 0; i < 4; ++i) camera->onPanelHideStatusChanged(2);
    EXPECT_EQ(camera->wbRect(), view);
    EXPECT_EQ(changed.count(), 4);
    camera->onPanelHideStatusChanged(1);  // another panel: not read
    EXPECT_EQ(changed.count(), 4);
    // The camera keeps its rectangle; the view sees it mirrored on the
    // flipped axis only, and back.
    camera->onHFlipClicked(true);
    EXPECT_EQ(camera->wbRect(), QRect(QPoint(440, 50), QPoint(539, 149)));
    camera->onVFlipClicked(true);
    EXPECT_EQ(camera->wbRect(), QRect(QPoint(440, 330), QPoint(539, 429)));
    camera->onHFlipClicked(false);
    camera->onVFlipClicked(false);
    EXPECT_EQ(camera->wbRect(), view);
    EXPECT_EQ(simPara("~SIMNET-A", 34), 100);
}

// ---- Resolution change ---------------------------------------------------

TEST_F(NcamTest, AResolutionChangeReturnsAtOnceAndReopensLater) {
    open("~SIMNET-A");
    EXPECT_EQ(camera->reopenDelayMs(), 5000);
    camera->setReopenDelayMs(100);
    ASSERT_TRUE(framesArrive(1));
    camera->onCurPreviewResIndexChanged(0);  // the current one
    camera->onCurPreviewResIndexChanged(-1);
    EXPECT_TRUE(calls().empty());
    camera->onColorModeClicked(0, false);  // kept across the reopen
    apptest::clearNamJournal();

    // The call returns with the camera closed and its reopen still to come.
    camera->onCurPreviewResIndexChanged(1);
    EXPECT_FALSE(camera->isOpen());
    EXPECT_TRUE(camera->reopenPending());
    EXPECT_EQ(calls(), (Calls{"Put 39 1", "Close"}));
    EXPECT_EQ(camera->curParams.previewRes.value, 1);
    EXPECT_EQ(camera->curParams.snapRes.value, 1);
    // Closed meanwhile: slots do nothing.
    camera->onHueValueChanged(3);
    EXPECT_EQ(calls().size(), 2u);

    ASSERT_TRUE(waitFor([&] { return camera->isOpen(); }));
    EXPECT_EQ(calls(), (Calls{"Put 39 1", "Close", "Open ~SIMNET-A", "Put 128 1"}));
    EXPECT_EQ(eventsOf(EventPreviewResChanged), std::vector<int>{0});
    EXPECT_EQ(camera->width(), 320);
    EXPECT_EQ(camera->frameBytes(), size_t(320 * 3 * 240));
    EXPECT_EQ(camera->frameCount(), 0u);
    ASSERT_TRUE(framesArrive(2));
}

TEST_F(NcamTest, AFailedReopenClosesWithAPreviewErrorAndCallsNothingMore) {
    open("~SIMNET-B");
    camera->setReopenDelayMs(50);
    camera->onCurPreviewResIndexChanged(1);
    simFailOpen("~SIMNET-B", true);
    ASSERT_TRUE(waitFor([&] { return !events.empty(); }));
    EXPECT_EQ(events, (Events{{EventError, ErrorPreviewRes}}));
    EXPECT_FALSE(camera->isOpen());
    EXPECT_EQ(camera->frameBytes(), 0u);
    apptest::clearNamJournal();
    camera->onHueValueChanged(3);
    camera->onPanelHideStatusChanged(2);
    camera->onRecordVideoClicked();
    camera->closeDevice();
    spin(100);
    EXPECT_TRUE(calls().empty());
    // Closing while the reopen waits cancels it.
    simFailOpen("~SIMNET-B", false);
    ASSERT_EQ(camera->openDevice(), 0);
    camera->onCurPreviewResIndexChanged(0);
    camera->closeDevice();
    apptest::clearNamJournal();
    spin(150);
    EXPECT_FALSE(camera->isOpen());
    EXPECT_TRUE(calls().empty());
}

}  // namespace
}  // namespace ncamtest
