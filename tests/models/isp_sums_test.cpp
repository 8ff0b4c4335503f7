// The image processor's sums that Model21 and Model23 frames end with, as
// their drivers program the windows: per colour of the filter, over the
// exposure window (trailer offset 0) and the white-balance window (24), at
// the sensor's 12 bits, taken from the frame they close. The automatic
// exposure of these models measures with them alone.
#include <array>
#include <cmath>

#include "model23_fixture.h"
#include "sim/usb/scene/scene_frames.h"
#include "sony_fixture.h"

namespace vandrel::test {
namespace {

// A window as the drivers send it: first column, width, first row counted up
// from the frame's lower edge, height.
struct IspRect {
    uint16_t x, width, up, height;
};

using Sums = std::array<int64_t, 3>;

Sums TrailerSumsAt(const uint8_t* block) {
    Sums s{};
    for (int c = 0; c < 3; ++c)
        for (int i = 7; i >= 0; --i) s[c] = (s[c] << 8) | block[8 * c + i];
    return s;
}

// What the processor sums over the window of the frame's pixels: each
// colour's mean sample, at 12 bits, times the window's pixels.
Sums ExpectedSums(const std::vector<uint8_t>& frame, uint32_t width, uint32_t height, bool deep,
                  uint8_t colorOrder, const IspRect& r) {
    double total[3] = {}, count[3] = {};
    const uint32_t bottom = height - r.up, top = bottom - r.height;
    for (uint32_t y = top; y < bottom; ++y)
        for (uint32_t x = r.x; x < uint32_t{r.x} + r.width; ++x) {
            const size_t i = size_t{y} * width + x;
            const uint32_t level = deep ? frame[2 * i] | (frame[2 * i + 1] << 8) : frame[i] << 4;
            const int c = usbsim::SceneChannelAt(colorOrder, x, y);
            total[c] += level;
            ++count[c];
        }
    Sums s{};
    for (int c = 0; c < 3; ++c)
        s[c] = std::llround(total[c] / count[c] * double(r.width) * r.height);
    return s;
}

struct SumsCase {
    const char* what;
    bool deep;
    IspRect exposure, whiteBalance;
};

void PrintTo(const SumsCase& c, std::ostream* out) {
    *out << c.what;
}

// Windows of the 1824 x 1216 frames (bin 3): the centre fifth as the
// library places both by default, and windows at the frame's corners, which
// show which rows count up from the lower edge.
const SumsCase kCases[] = {
    {"centre", false, {728, 364, 487, 243}, {728, 364, 487, 243}},
    {"corners", false, {0, 64, 0, 32}, {1760, 64, 1184, 32}},
    {"deep", true, {100, 400, 700, 300}, {1200, 256, 16, 100}},
};
constexpr uint32_t kWidth = 1824, kHeight = 1216;

template <class Device, class Read>
void ExpectSums(Device& device, Read readsExactFrame, const std::vector<uint8_t>& frame,
                uint8_t colorOrder, const SumsCase& c) {
    ASSERT_GE(device.IspSetAERect(c.exposure.x, c.exposure.width, c.exposure.up, c.exposure.height),
              0);
    ASSERT_GE(device.IspSetAWBRect(c.whiteBalance.x, c.whiteBalance.width, c.whiteBalance.up,
                                   c.whiteBalance.height),
              0);
    // A frame begun before the windows were written carries the old ones.
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(readsExactFrame());
    const uint8_t* trailer = frame.data() + size_t{kWidth} * kHeight * (c.deep ? 2 : 1);
    EXPECT_EQ(TrailerSumsAt(trailer),
              ExpectedSums(frame, kWidth, kHeight, c.deep, colorOrder, c.exposure))
        << "exposure sums";
    EXPECT_EQ(TrailerSumsAt(trailer + 24),
              ExpectedSums(frame, kWidth, kHeight, c.deep, colorOrder, c.whiteBalance))
        << "white-balance sums";
}

class Model21IspSums : public SonyTest, public ::testing::WithParamInterface<SumsCase> {};

TEST_P(Model21IspSums, AreTheFramesOwnOverTheProgrammedWindows) {
    const SumsCase& c = GetParam();
    pipeline.deep = c.deep;
    CModel21& d = OpenModel21(1600);
    ASSERT_EQ(d.StartCamera(2), S_OK);
    ASSERT_EQ(d.bStartStream(), S_OK);
    ExpectSums(
        d, [&] { return ReadsExactFrame(d, kWidth, kHeight); }, frame, usbsim::kSceneGBRG, c);
}

class Model23IspSums : public Model23Test, public ::testing::WithParamInterface<SumsCase> {};

TEST_P(Model23IspSums, AreTheFramesOwnOverTheProgrammedWindows) {
    const SumsCase& c = GetParam();
    CModel23& d = Started(2, c.deep);
    ExpectSums(
        d, [&] { return ReadsExactFrame(kWidth, kHeight); }, frame, usbsim::kSceneRGGB, c);
}

auto CaseName = [](const ::testing::TestParamInfo<SumsCase>& info) {
    return std::string(info.param.what);
};
INSTANTIATE_TEST_SUITE_P(Windows, Model21IspSums, ::testing::ValuesIn(kCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Windows, Model23IspSums, ::testing::ValuesIn(kCases), CaseName);

}  // namespace
}  // namespace vandrel::test
