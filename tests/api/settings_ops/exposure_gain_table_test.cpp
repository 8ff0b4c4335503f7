// Exposure time and gain at the edges of their ranges and beyond, through
// the C interface on streaming simulated cameras: a direct-sensor camera
// (Model09) and the Sony-sensor cameras (Model21, Model22, Model23). Each row
// gives the result, the values read back and the register writes that
// carried the value to the camera, so a change in who checks or limits the
// value on its way down shows in one of them. The network camera's table is
// in tests/net/camera.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "api/models/model_catalog.h"
#include "api/models/model_table.h"
#include "sim/usb/profiles/direct_cmos_profile.h"
#include "sim/usb/profiles/model23_profile.h"
#include "sim/usb/profiles/sony_fpga_profile.h"
#include "sim/usb/usbsim.h"
#include "support/exposure_setting.h"
#include "usb/model_ids.h"
#include "vandrelcam.h"

namespace vandrel::test {
namespace {

using Set = ExposureSetting;

struct Row {
    Set what;
    uint32_t value;
    HRESULT result;
    uint32_t readBack;   // the time or gain read back; the light mode for kLight
    uint32_t realTime;   // get_RealExpoTime after the call; 0: not looked at
    const char* writes;  // the register writes of the call, "reg=value ..." in hex
};

struct CameraCase {
    const char* name;
    modelids::Model model;
    bool usb3;
    std::function<std::shared_ptr<usbsim::CameraProfile>()> profile;
    std::vector<Row> rows;
};

constexpr HRESULT kOk = S_OK, kBad = E_INVALIDARG;

// The Sony-sensor cameras share their gain table: 0x1000 carries sensor
// register 0x09 (the gain code's low byte) and 0x0A (its high byte).
const std::vector<Row> kSonyGainRows = {
    {Set::kGain, 99, kBad, 100, 0, ""},
    {Set::kGain, 1733, kOk, 1733, 0, "1000=098a 1000=0a07"},
    {Set::kGain, 100, kOk, 100, 0, "1000=0900 1000=0a00"},
    {Set::kGain, 5000, kOk, 5000, 0, "1000=09d8 1000=0a07"},
    {Set::kGain, 5001, kBad, 5000, 0, ""},
};

std::vector<Row> Join(std::vector<Row> a, const std::vector<Row>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// clang-format off
const CameraCase kCameras[] = {
    {"Model09", modelids::kModel09, false,
     [] { return std::make_shared<usbsim::DirectCmosProfile>(modelids::kModel09); },
     {
         // Range 400 .. 2000000 µs, default 85000; 0x3012 the integration rows.
         {Set::kTime, 399, kBad, 85000, 85000, ""},
         {Set::kTime, 400, kOk, 400, 400, "3012=000c"},
         {Set::kTime, 666933, kOk, 666933, 666933, "3012=4e28"},
         {Set::kTime, 2000000, kOk, 2000000, 2000000, "3012=ea60"},
         {Set::kTime, 2000001, kBad, 2000000, 2000000, ""},
         // Mains light of 50 Hz: the sensor gets whole half-periods of 10 ms,
         // the host's time is kept as asked.
         {Set::kLight, 1, kOk, 1, 2000000, ""},
         {Set::kTime, 400, kOk, 400, 10000, "3012=012c"},
         {Set::kTime, 666933, kOk, 666933, 670000, "3012=4e84"},
         {Set::kTime, 2000000, kOk, 2000000, 2000000, "3012=ea60"},
         {Set::kTime, 2000001, kBad, 2000000, 2000000, ""},
         {Set::kLight, 2, kOk, 2, 2000000, ""},
         // Gain 100 .. 300 percent, default 100.
         {Set::kGain, 99, kBad, 100, 2000000, ""},
         {Set::kGain, 166, kOk, 166, 2000000,
          "30b0=0000 3ee4=0100 3056=0035 305c=0035 305a=003f 3058=0045"},
         {Set::kGain, 100, kOk, 100, 2000000,
          "30b0=0000 3ee4=0100 3056=0020 305c=0020 305a=0026 3058=0029"},
         {Set::kGain, 300, kOk, 300, 2000000,
          "30b0=0000 3ee4=0100 3056=0060 305c=0060 305a=0073 3058=007c"},
         {Set::kGain, 301, kBad, 300, 2000000, ""},
     }},
    {"Model21", modelids::kModel21, true,
     [] { return std::make_shared<usbsim::SonyFpgaProfile>(modelids::kModel21); },
     Join({
         // Range 264 .. 15000000 µs, default 10000.
         {Set::kTime, 263, kBad, 10000, 10000, ""},
         {Set::kTime, 264, kOk, 264, 264, "1000=0b80 1000=0c0e 4000=0000 5000=0e90"},
         {Set::kTime, 5000176, kOk, 5000176, 5000176, "1000=0b0f 1000=0c00 4000=0004 5000=f2fe"},
         {Set::kTime, 15000000, kOk, 15000000, 15000000, "1000=0b0f 1000=0c00 4000=000e 5000=d8bb"},
         {Set::kTime, 15000001, kBad, 15000000, 15000000, ""},
     }, kSonyGainRows)},
    {"Model22", modelids::kModel22, true,
     [] { return std::make_shared<usbsim::SonyFpgaProfile>(modelids::kModel22); },
     Join({
         // Range 100 .. 3600000000 µs, default 10000.
         {Set::kTime, 99, kBad, 10000, 10000, ""},
         {Set::kTime, 100, kOk, 100, 100, "1000=0b8c 1000=0c0e 4000=0000 5000=0e90"},
         {Set::kTime, 1200000066, kOk, 1200000066, 1200000066,
          "1000=0b0f 1000=0c00 4000=0153 5000=159e"},
         {Set::kTime, 3600000000, kOk, 3600000000, 3600000000,
          "1000=0b0f 1000=0c00 4000=03f9 5000=40ba"},
         {Set::kTime, 3600000001, kBad, 3600000000, 3600000000, ""},
     }, kSonyGainRows)},
    {"Model23", modelids::kModel23, true,
     [] { return std::make_shared<usbsim::Model23Profile>(); },
     Join({
         // Range 100 .. 3600000000 µs, default 2000.
         {Set::kTime, 99, kBad, 2000, 2000, ""},
         {Set::kTime, 100, kOk, 100, 100,
          "1000=0b33 1000=0c10 0500=0000 0600=1039 ec06=0000 ec10=1324 ec30=002b ec31=a976 "
          "ec24=0000 ec0c=0027 ec25=4020"},
         {Set::kTime, 1200000066, kOk, 1200000066, 1200000066,
          "1000=0b0f 1000=0c00 0500=0514 0600=727a ec06=ffff ec10=ffff ec30=0000 ec31=286e "
          "ec24=0000 ec0c=0027 ec25=4020"},
         {Set::kTime, 3600000000, kOk, 3600000000, 3600000000,
          "1000=0b0f 1000=0c00 0500=0f3d 0600=5743 ec06=ffff ec10=ffff ec30=0000 ec31=286e "
          "ec24=0000 ec0c=0027 ec25=4020"},
         {Set::kTime, 3600000001, kBad, 3600000000, 3600000000, ""},
     }, kSonyGainRows)},
};
// clang-format on

// Names the camera in the test's parameter line.
void PrintTo(const CameraCase& c, std::ostream* out) {
    *out << c.name;
}

std::string WritesOf(const usbsim::Device& cam) {
    std::string out;
    for (const usbsim::RegisterWrite& w : cam.RegisterWrites()) {
        char text[16];
        std::snprintf(text, sizeof text, "%s%04x=%04x", out.empty() ? "" : " ", w.reg, w.value);
        out += text;
    }
    return out;
}

class ExposureGainTable : public ::testing::TestWithParam<CameraCase> {
  protected:
    void SetUp() override {
        usbsim::Reset();
        if (Models().Count() == 0) RegisterModelRows(Models());
        InstallModelCatalog(nullptr);
    }
    void TearDown() override {
        if (h) {
            Vandrelcam_Stop(h);
            Vandrelcam_Close(h);
        }
        usbsim::Reset();
    }

    // Plugs the camera, opens it with the automatic exposure off and streams.
    void OpenAndStream(const CameraCase& c) {
        const modelids::ModelIdentity& identity = modelids::Identity(c.model);
        usbsim::PlugSpec spec;
        spec.address = 21;
        spec.productId = c.usb3 ? identity.usb3[0] : identity.usb2[0];
        spec.speed = c.usb3 ? LIBUSB_SPEED_SUPER : LIBUSB_SPEED_HIGH;
        spec.profile = c.profile();
        cam = usbsim::Plug(spec);
        char id[64];
        std::snprintf(id, sizeof id, "zx-%u-%u-%u-%u;ae=false", spec.bus, spec.address,
                      spec.vendorId, spec.productId);
        h = Vandrelcam_Open(id);
        ASSERT_NE(h, nullptr) << id;
        ASSERT_EQ(Vandrelcam_put_Option(h, VANDRELCAM_OPTION_RAW, 1), S_OK);
        ASSERT_EQ(Vandrelcam_StartPullModeWithCallback(h, nullptr, nullptr), S_OK);
        ASSERT_EQ(Vandrelcam_put_AutoExpoEnable(h, 0), S_OK);
    }

    usbsim::Device cam;
    HVandrelcam h = nullptr;
};

TEST_P(ExposureGainTable, ResultValueReadBackAndWhatReachesTheSensor) {
    const CameraCase& c = GetParam();
    OpenAndStream(c);
    if (HasFatalFailure()) return;
    for (const Row& row : c.rows) {
        SCOPED_TRACE(std::string(NameOf(row.what)) + " " + std::to_string(row.value));
        cam.ClearJournal();
        uint32_t readBack = 0;
        EXPECT_EQ(ApplyExposureSetting(h, row.what, row.value, readBack), row.result);
        EXPECT_EQ(readBack, row.readBack);
        uint32_t real = 0;
        EXPECT_EQ(Vandrelcam_get_RealExpoTime(h, &real), S_OK);
        if (row.realTime != 0) {
            EXPECT_EQ(real, row.realTime);
        }
        EXPECT_EQ(WritesOf(cam), row.writes);
    }
}

INSTANTIATE_TEST_SUITE_P(Cameras, ExposureGainTable, ::testing::ValuesIn(kCameras),
                         [](const ::testing::TestParamInfo<CameraCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace vandrel::test
