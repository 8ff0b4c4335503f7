// The USB camera's parameters: the record built from the model record and
// the camera's answers, the order in which it is applied, what is saved at
// close and the frame-rate limit by pixel count.
#include <climits>

#include "camera/usb/ucam_params.h"
#include "tests/app/camera/usb/zx_ucamera_fixture.h"

namespace ucamtest {
namespace {

// The limit steps down as width times height grows, and a step's first pixel count already takes
// the lower rate: 4 920 320 gives 35 while 4 920 319 gives 50. The shape plays no part, which is
// why widths of several million by 1 can sit right on a step. An empty size counts as small and
// gets 50.
TEST(UcamFrameRateLimit, FollowsThePixelCount) {
    const struct {
        long long w, h;
        int limit;
    } cases[] = {
        {5440, 3648, 15}, {4000, 3800, 15},  // 15 200 000: the first of 15
        {4000, 3000, 25}, {4000, 2999, 35},  // 12 000 000 and just below
        {2592, 1944, 35}, {4920320, 1, 35}, {4920319, 1, 50}, {1920, 1080, 50}, {0, 0, 50},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ucamFrameRateLimit(c.w, c.h), c.limit) << c.w << " x " << c.h;
}

// ucamDefaultParams works from the model record alone, without an open camera. A count becomes a
// last index, so 3 previews give maximum 2 and 2 stills give maximum 1.
TEST(UcamDefaults, IndicesEndOneBelowTheirCounts) {
    OrvixcamModelInfo model{};
    model.preview = 3;
    model.still = 2;
    model.maxspeed = 4;
    const CameraParam p = ucamDefaultParams(model);
    EXPECT_EQ(p.previewRes.maximum, 2);
    EXPECT_EQ(p.snapRes.maximum, 1);
    EXPECT_TRUE(p.previewRes.enabled);
    // Two still resolutions do not enable the slot at this stage; only the preview slot starts out
    // enabled.
    EXPECT_FALSE(p.snapRes.enabled);
    // maxspeed is itself the highest level and not a count, so 4 stays 4, and the default speed is
    // that highest level.
    EXPECT_EQ(p.frameSpeed.value, 4);
    EXPECT_EQ(p.frameSpeed.maximum, 4);
    EXPECT_FALSE(p.ioCaps.enabled);
    // A count of zero must stop at index 0; plain subtraction would give -1, a maximum below the
    // first index.
    model.preview = model.still = 0;
    EXPECT_EQ(ucamDefaultParams(model).previewRes.maximum, 0);
    model.ioctrol = 2;
    EXPECT_TRUE(ucamDefaultParams(model).ioCaps.enabled);
}

// The record for a model: the capability bits of each case on the model
// record of the open Model23, whose camera answers the reads.
class UcamBuildTest : public UcamTest {};

// Each case gives ucamBuildParams a doctored copy of the model record together with the real open
// handle. The capability bits then decide which slots are enabled, while one and the same camera
// answers the reads.
TEST_F(UcamBuildTest, CapabilityBitsChooseTheSlots) {
    ZxUCamera& cam = open(modelids::kModel23);
    const OrvixcamModelInfo& real = *cam.deviceRecord().model;
    using ucam::kFan;
    // Every capability bit that a case may set is cleared here, so only the case's own flags
    // switch those slots. The other bits of Model23 stay as they are. A case that tests a further
    // bit must add it to this mask, or the camera's own bit could decide the result.
    const uint64_t kBase =
        real.flag &
        ~(ucam::kMono | ucam::kBinSkip | ucam::kCoolerTarget | ucam::kCoolerSwitch | kFan |
          ucam::kTriggerSoftware | ucam::kTriggerExternal | ucam::kTriggerNoCount | ucam::kFocus23 |
          ucam::kConvGain2 | ucam::kConvGain3 | ucam::kFocus37 | ucam::kLightSource);
    const struct {
        const char* name;
        uint64_t flags;
        uint32_t lines;
        // The checks differ in shape from case to case, so each row brings its own function
        // instead of a list of expected values.
        std::function<void(const CameraParam&)> check;
    } cases[] = {
        {"plain colour", 0, 0,
         [](const CameraParam& p) {
             // With no bits at all the camera counts as a colour one. The mono slot is enabled
             // along with the colour controls, because it is the switch between the two modes.
             for (const stParam* s :
                  {&p.mono, &p.hue, &p.saturation, &p.brightness, &p.wbTemp, &p.wbTint})
                 EXPECT_TRUE(s->enabled);
             for (const stParam* s :
                  {&p.binSkip, &p.tecOn, &p.tecTarget, &p.fanSpeed, &p.triggerTime,
                   &p.triggerSource, &p.convGain, &p.focus, &p.lightLevel})
                 EXPECT_FALSE(s->enabled);
             // This slot depends on a bit that takes it away, not on one that grants it, so it is
             // enabled here although neither trigger bit is set.
             EXPECT_TRUE(p.triggerNumber.enabled);  // bit 21 clear
             EXPECT_EQ(p.triggerSource.maximum, 1);
             EXPECT_FALSE(p.ioCaps.enabled);
         }},
        {"monochrome", ucam::kMono, 0,
         [](const CameraParam& p) {
             // A monochrome sensor loses the mono slot as well, since there is no colour mode to
             // switch from. Contrast and gamma do not depend on colour and stay.
             for (const stParam* s :
                  {&p.mono, &p.hue, &p.saturation, &p.brightness, &p.wbTemp, &p.wbTint})
                 EXPECT_FALSE(s->enabled);
             EXPECT_TRUE(p.contrast.enabled);
             EXPECT_TRUE(p.gamma.enabled);
         }},
        {"binning", ucam::kBinSkip, 0,
         [](const CameraParam& p) { EXPECT_TRUE(p.binSkip.enabled); }},
        {"cooler target only", ucam::kCoolerTarget, 0,
         [](const CameraParam& p) {
             // The target slot needs only the target bit, but the on/off slot needs both bits. The
             // switch bit alone, two cases further down, enables nothing for tecOn.
             EXPECT_TRUE(p.tecTarget.enabled);
             EXPECT_FALSE(p.tecOn.enabled);
         }},
        {"cooler with switch", ucam::kCoolerTarget | ucam::kCoolerSwitch, 0,
         [](const CameraParam& p) {
             EXPECT_TRUE(p.tecTarget.enabled);
             EXPECT_TRUE(p.tecOn.enabled);
         }},
        {"switch without target", ucam::kCoolerSwitch, 0,
         [](const CameraParam& p) { EXPECT_FALSE(p.tecOn.enabled); }},
        {"fan", kFan, 0,
         [](const CameraParam& p) {
             EXPECT_TRUE(p.fanSpeed.enabled);
             EXPECT_GE(p.fanSpeed.maximum, 1);
         }},
        {"software trigger, lines", ucam::kTriggerSoftware, 4,
         [](const CameraParam& p) {
             EXPECT_TRUE(p.triggerTime.enabled);
             // The trigger's exposure time starts as a copy of the normal exposure time, value and
             // upper end alike.
             EXPECT_EQ(p.triggerTime.value, p.expTime.value);
             EXPECT_EQ(p.triggerTime.maximum, p.expTime.maximum);
             // With one kind of trigger there is nothing to choose, so the source slot is disabled
             // but still holds the source that applies. For the software trigger that is 5 on a
             // camera with I/O lines and 0 on one without. The maximum moves with it, from 1 to 5.
             EXPECT_FALSE(p.triggerSource.enabled);
             EXPECT_EQ(p.triggerSource.value, 5);
             EXPECT_EQ(p.triggerSource.maximum, 5);
             EXPECT_TRUE(p.ioCaps.enabled);
         }},
        {"software trigger, no lines", ucam::kTriggerSoftware, 0,
         [](const CameraParam& p) {
             EXPECT_TRUE(p.triggerTime.enabled);
             EXPECT_FALSE(p.triggerSource.enabled);
             EXPECT_EQ(p.triggerSource.value, 0);
         }},
        {"external trigger, lines", ucam::kTriggerExternal, 4,
         [](const CameraParam& p) {
             EXPECT_TRUE(p.triggerTime.enabled);
             EXPECT_FALSE(p.triggerSource.enabled);
             // The number for the external trigger also depends on the lines: 0 with them and 1
             // without. A source value therefore means nothing until the line count is known.
             EXPECT_EQ(p.triggerSource.value, 0);
         }},
        {"external trigger, no lines", ucam::kTriggerExternal, 0,
         [](const CameraParam& p) {
             EXPECT_FALSE(p.triggerSource.enabled);
             EXPECT_EQ(p.triggerSource.value, 1);
         }},
        {"both triggers, lines", ucam::kTriggerSoftware | ucam::kTriggerExternal, 4,
         [](const CameraParam& p) {
             // Only both trigger bits together make the source a real choice and enable the slot.
             EXPECT_TRUE(p.triggerSource.enabled);
             EXPECT_GE(p.triggerSource.value, 0);  // read from the camera
         }},
        {"both triggers, no lines", ucam::kTriggerSoftware | ucam::kTriggerExternal, 0,
         [](const CameraParam& p) {
             EXPECT_TRUE(p.triggerSource.enabled);
             // Without lines the choice starts at 0, the same number the software trigger alone
             // gets in that situation.
             EXPECT_EQ(p.triggerSource.value, 0);
         }},
        {"no frame count", ucam::kTriggerSoftware | ucam::kTriggerNoCount, 0,
         [](const CameraParam& p) { EXPECT_FALSE(p.triggerNumber.enabled); }},
        {"two conversion gains", ucam::kConvGain2 | ucam::kConvGain3, 0,
         [](const CameraParam& p) {
             // When both gain bits are set the two-step one wins: the maximum is 1, where the
             // three-step bit alone gives 2.
             EXPECT_TRUE(p.convGain.enabled);
             EXPECT_EQ(p.convGain.value, 1);
             EXPECT_EQ(p.convGain.maximum, 1);
         }},
        {"three conversion gains", ucam::kConvGain3, 0,
         [](const CameraParam& p) {
             EXPECT_TRUE(p.convGain.enabled);
             EXPECT_EQ(p.convGain.maximum, 2);
         }},
        {"focus (bit 23)", ucam::kFocus23, 0,
         [](const CameraParam& p) { EXPECT_TRUE(p.focus.enabled); }},
        {"focus (bit 37)", ucam::kFocus37, 0,
         [](const CameraParam& p) { EXPECT_TRUE(p.focus.enabled); }},
        {"light source", ucam::kLightSource, 0,
         [](const CameraParam& p) { EXPECT_TRUE(p.lightLevel.enabled); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The change is made on a copy, because real refers to the record that the open camera
        // itself uses.
        OrvixcamModelInfo record = real;
        record.flag = kBase | c.flags;
        record.ioctrol = c.lines;
        const CameraParam p = ucamBuildParams(h(), record);
        // What every model shares.
        EXPECT_EQ(p.expTarget.value, 120);
        EXPECT_TRUE(p.expTime.enabled);
        // A range whose ends meet would pass the enabled check and still leave nothing to set.
        EXPECT_GT(p.expTime.maximum, p.expTime.minimum);
        EXPECT_TRUE(p.expGain.enabled);
        EXPECT_TRUE(p.bitDepth.enabled);
        // The count-to-index rule of the defaults must survive the camera's answers too.
        EXPECT_EQ(p.previewRes.maximum, long(real.preview) - 1);
        c.check(p);
    }
}

// End to end on the simulated models: the bits each carries.
TEST_F(UcamBuildTest, SimulatedModelsReportWhatTheyCarry) {
    const struct {
        modelids::Model model;
        bool mono, tecOn, fan, trigger, triggerNumber, ioCaps, binSkip;
        long long bitDepthMax;
    } cases[] = {
        {modelids::kModel09, false, false, false, false, true, false, false, 8},
        {modelids::kModel25, true, false, false, false, true, false, false, 8},
        {modelids::kModel22, false, true, true, true, false, false, false, 12},
        {modelids::kModel23, false, true, true, true, true, true, false, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(modelids::Identity(c.model).designation);
        // Several models are opened within one test, so each pass resets the simulation and lets
        // go of the former camera before the next open.
        usbsim::Reset();
        camera.reset();
        ZxUCamera& cam = open(c.model);
        const CameraParam& p = cam.curParams;
        // The mono column describes the sensor, while the mono slot is the switch that only a
        // colour camera has, hence the negation. White balance support follows the same
        // distinction.
        EXPECT_EQ(!p.mono.enabled, c.mono);
        EXPECT_EQ(cam.isWBSupp(), !c.mono);
        EXPECT_EQ(p.tecOn.enabled, c.tecOn);
        // The cooled models listed here carry the target bit and the switch bit together, so one
        // column serves both slots.
        EXPECT_EQ(p.tecTarget.enabled, c.tecOn);
        EXPECT_EQ(p.fanSpeed.enabled, c.fan);
        EXPECT_EQ(p.triggerTime.enabled, c.trigger);
        EXPECT_EQ(p.triggerNumber.enabled, c.triggerNumber);
        EXPECT_EQ(p.ioCaps.enabled, c.ioCaps);
        EXPECT_EQ(p.binSkip.enabled, c.binSkip);
        // The maximum of this slot is the depth in bits, 8 or 12, and not a last index.
        EXPECT_EQ(p.bitDepth.maximum, c.bitDepthMax);
        // The value of ioCaps carries the model's whole 64-bit flag word, so the cast to the
        // slot's signed type must not narrow it.
        EXPECT_EQ(p.ioCaps.value, static_cast<long long>(cam.deviceRecord().model->flag));
        // The two lists count as the same when their lengths are equal; the resolutions themselves
        // are not compared.
        EXPECT_EQ(cam.sameSnapResolutionList(),
                  cam.deviceRecord().model->preview == cam.deviceRecord().model->still);
        // defParams is what the camera reported before stored values.
        EXPECT_EQ(cam.defParams.expTime.maximum, p.expTime.maximum);
    }
}

// A stored count loads as the last index, never one past it; other stored
// values are clamped to the camera's ranges.
TEST_F(UcamBuildTest, StoredValuesAreClampedToTheCamerasRanges) {
    // The stored values must be in place before openDevice reads them, so the camera is only
    // plugged in here and opened by hand further down.
    plug(modelids::kModel09);
    const OrvixcamDeviceV2 dev = enumerated();
    const QByteArray group = cameraSettingsGroup(QString::fromUtf8(dev.displayname));
    // Model09's valid indices are 0 and 1. The stored 2, which is the count, and the 7 below must
    // both load as 1.
    cfgWrite(group, "PreviewResolution", 2);  // Model09 has two
    cfgWrite(group, "SnapResolution", 7);
    cfgWrite(group, "ExposureTime", 999999999);
    cfgWrite(group, "Hue", -999);
    camera = std::make_unique<ZxUCamera>(dev);
    ASSERT_EQ(camera->openDevice(), 0);
    EXPECT_EQ(camera->curParams.previewRes.value, 1);
    EXPECT_EQ(camera->curParams.snapRes.value, 1);
    EXPECT_EQ(camera->curParams.expTime.value, camera->curParams.expTime.maximum);
    EXPECT_EQ(camera->curParams.hue.value, -180);
    // The start value 9 is no valid index, so a read that leaves it untouched cannot pass for the
    // expected 1.
    unsigned index = 9, w = 0, hgt = 0;
    EXPECT_EQ(g_lib->Vandrelcam_get_eSize(h(), &index), S_OK);
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(g_lib->Vandrelcam_get_Size(h(), &w, &hgt), S_OK);
    // Index 1 is the 640-pixel resolution. The library and the wrapper must agree on it, or the
    // frame buffer would not match the frames.
    EXPECT_EQ(w, 640u);
    EXPECT_EQ(camera->width(), 640);
    int hue = 0;
    g_lib->Vandrelcam_get_Hue(h(), &hue);
    // The clamped hue has to reach the camera as well, not just the record.
    EXPECT_EQ(hue, -180);
}

TEST_F(UcamBuildTest, ParametersAreAppliedInTheCamerasOrder) {
    ZxUCamera& cam = open(modelids::kModel23);
    // The mark is taken after opening, so the puts made during the open are left out and only
    // those of setParams are compared.
    const qint64 from = LibraryTrace::instance().mark();
    cam.setParams(cam.loadParamsCfg());
    std::vector<std::string> puts;
    for (const std::string& call : LibraryTrace::instance().callsSince(from, "Vandrelcam_put_"))
        puts.push_back(call.substr(std::string("Vandrelcam_put_").size()));
    // Model23 (colour, cooler with switch, fan, 12 bits, no binning, no
    // conversion gain); each option once, the sharpness merge between the
    // white balance and the noise reduction.
    const std::vector<std::string> want = {
        "eSize",  "AutoExpoEnable", "AutoExpoTarget", "ExpoTime", "ExpoAGain",
        "Hue",    "Saturation",     "Brightness",     "Contrast", "Gamma",
        "Speed",  "HFlip",          "VFlip",          "HZ",       "Chrome",
        "Option", "Option",         "Option",         "Option",   "TempTint"};
    // The size is asserted first because the next line takes that many elements from the start of
    // puts. Only this beginning is fixed; further puts may follow it.
    ASSERT_GE(puts.size(), want.size());
    EXPECT_EQ(std::vector<std::string>(puts.begin(), puts.begin() + want.size()), want);
    // The options in order: bit depth 6, cooler 8, target 15, fan 7.
    std::vector<int> ids;
    // Field 1 of a traced call is the option's number. Base 0 lets toInt read it in decimal or
    // with a 0x prefix, and value(1) yields an empty string rather than failing on a short line.
    for (const QByteArray& line :
         LibraryTrace::instance().linesSince(from, "Vandrelcam_put_Option"))
        ids.push_back(line.split(',').value(1).trimmed().toInt(nullptr, 0));
    ASSERT_GE(ids.size(), 4u);
    EXPECT_EQ(std::vector<int>(ids.begin(), ids.begin() + 4), (std::vector<int>{6, 8, 15, 7}));
}

TEST_F(UcamBuildTest, CloseSavesWhatTheCameraHolds) {
    ZxUCamera& cam = open(modelids::kModel09);
    const QString name = QString::fromUtf8(cam.deviceRecord().displayname);
    cam.onHueValueChanged(33);
    cam.onGammaValueChanged(150);
    cam.onExpTimeValueChanged(25000);
    cam.closeDevice();
    EXPECT_FALSE(cam.isOpen());
    const QByteArray g = cameraSettingsGroup(name);
    // The default is a number that none of these settings takes, and the range is the widest there
    // is, so nothing is clamped. Reading -424242 back can only mean that the key was not stored.
    const auto stored = [&g](const char* key) {
        return cfgRead(g.constData(), key, -424242, LLONG_MIN, LLONG_MAX);
    };
    EXPECT_EQ(stored("Hue"), 33);
    EXPECT_EQ(stored("Gamma"), 150);
    EXPECT_EQ(stored("ExposureTime"), 25000);
    // These values depend on the camera, so only their presence is checked. The keys must match
    // the stored spelling letter for letter, including the three s at the end of this one.
    EXPECT_NE(stored("Sharpnesss"), -424242);
    EXPECT_NE(stored("WBRectLeftP"), -424242);
    // Opening again applies them.
    ASSERT_EQ(cam.openDevice(), 0);
    int hue = 0;
    g_lib->Vandrelcam_get_Hue(h(), &hue);
    EXPECT_EQ(hue, 33);
    EXPECT_EQ(cam.curParams.gamma.value, 150);
}

}  // namespace
}  // namespace ucamtest
