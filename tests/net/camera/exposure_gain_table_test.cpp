// Exposure time and gain at the edges of their ranges and beyond, through
// the C interface on a streaming simulated network camera (time 10 ..
// 1000000 µs, gain 100 .. 500): the result, the values read back and what
// the camera holds after, and, over the whole table, the parameter requests
// that reached it. The USB cameras' table is in tests/api/settings_ops.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/exposure_setting.h"
#include "tests/net/camera/network_camera_fixture.h"

namespace nettest {
namespace {

constexpr uint32_t kParaTime = 11, kParaGain = 12, kParaBoth = 47;

using Set = vandrel::test::ExposureSetting;

struct Row {
    Set what;
    uint32_t value;
    HRESULT result;
    uint32_t readBack;  // the time or gain read back; the light mode for kLight
    uint32_t realTime;  // get_RealExpoTime after the call; 0: not looked at
    uint32_t onCamera;  // the camera's time (kTime, kLight) or gain (kGain) after
};

constexpr HRESULT kOk = S_OK, kBad = E_INVALIDARG;

// clang-format off
const Row kRows[] = {
    {Set::kTime, 9, kBad, 20000, 20000, 20000},
    {Set::kTime, 10, kOk, 10, 10, 10},
    {Set::kTime, 333340, kOk, 333340, 333340, 333340},
    {Set::kTime, 1000000, kOk, 1000000, 1000000, 1000000},
    {Set::kTime, 1000001, kBad, 1000000, 1000000, 1000000},
    // Mains light of 50 Hz: whole half-periods of 10 ms reach the camera.
    {Set::kLight, 1, kOk, 1, 1000000, 1000000},
    {Set::kTime, 10, kOk, 10, 10000, 10000},
    {Set::kTime, 333340, kOk, 333340, 330000, 330000},
    {Set::kTime, 1000001, kBad, 333340, 330000, 330000},
    {Set::kLight, 2, kOk, 2, 333340, 333340},
    {Set::kGain, 99, kBad, 100, 0, 100},
    {Set::kGain, 233, kOk, 233, 0, 233},
    {Set::kGain, 100, kOk, 100, 0, 100},
    {Set::kGain, 500, kOk, 500, 0, 500},
    {Set::kGain, 501, kBad, 500, 0, 500},
};
// clang-format on

// The values of the time, gain and both-at-once requests in `journal`, in order.
std::vector<std::string> ExposureRequests(const std::vector<netsim::Request>& journal) {
    std::vector<std::string> out;
    for (const netsim::Request& r : journal) {
        if (r.type != 'P') continue;
        if (r.para == kParaTime) out.push_back("time " + std::to_string(r.value));
        if (r.para == kParaGain) out.push_back("gain " + std::to_string(r.value));
        if (r.para == kParaBoth) out.push_back("both " + std::to_string(r.value));
    }
    return out;
}

using NetworkExposureGainTable = NetworkCameraTest;

TEST_F(NetworkExposureGainTable, ResultValueReadBackAndWhatReachesTheCamera) {
    Discover(TrailerDescription());
    if (HasFatalFailure() || IsSkipped()) return;
    HVandrelcam h = Open(";ae=false");
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(Vandrelcam_put_Option(h, VANDRELCAM_OPTION_RAW, 1), S_OK);
    ASSERT_EQ(Vandrelcam_StartPullModeWithCallback(h, nullptr, nullptr), S_OK);
    ASSERT_EQ(Vandrelcam_put_AutoExpoEnable(h, 0), S_OK);
    // The camera takes the library's requests from one queue, in order: a
    // waited read queued behind them returns once all before it reached the
    // camera, so what the start sent is not counted with the rows, and each
    // row's own requests are there when it is looked at.
    auto drained = [&] {
        unsigned char byte = 0;
        return Vandrelcam_read_EEPROM(h, 0, &byte, 1) == 1;
    };
    ASSERT_TRUE(drained());
    const size_t from = camera->Journal().size();
    for (const Row& row : kRows) {
        SCOPED_TRACE(std::string(vandrel::test::NameOf(row.what)) + " " +
                     std::to_string(row.value));
        uint32_t readBack = 0;
        EXPECT_EQ(vandrel::test::ApplyExposureSetting(h, row.what, row.value, readBack),
                  row.result);
        EXPECT_EQ(readBack, row.readBack);
        if (row.realTime != 0) {
            uint32_t real = 0;
            EXPECT_EQ(Vandrelcam_get_RealExpoTime(h, &real), S_OK);
            EXPECT_EQ(real, row.realTime);
        }
        ASSERT_TRUE(drained());
        EXPECT_EQ(camera->Param(row.what == Set::kGain ? kParaGain : kParaTime), row.onCamera);
    }
    const std::vector<netsim::Request> journal = camera->Journal();
    const std::vector<std::string> sent = ExposureRequests({journal.begin() + from, journal.end()});
    const std::vector<std::string> expected = {"time 10",    "time 333340", "time 1000000",
                                               "time 10000", "time 330000", "time 333340",
                                               "gain 233",   "gain 100",    "gain 500"};
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(Vandrelcam_Stop(h), S_OK);
    Vandrelcam_Close(h);
}

}  // namespace
}  // namespace nettest
