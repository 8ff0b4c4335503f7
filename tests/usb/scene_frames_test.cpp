// The simulated sensors' scene on its own: the photograph behind each colour
// filter, the window cut from the pixel array, the exposure reaching the
// sensor a few frames late, linear levels clipped at full scale, and shot
// noise that is the same however a frame's blocks are cut.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "sim/usb/scene/scene_frames.h"
#include "sim/usb/scene/scene_photo.h"

namespace vandrel {
namespace {

using usbsim::SceneFrames;
using usbsim::SceneGeometry;
using usbsim::SceneLight;
using usbsim::ScenePhoto;
using usbsim::SceneRadiance;

// One colour over the whole picture takes the sampling position out of the result; whatever pixel
// a site looks at, only its filter decides the level.
ScenePhoto Uniform(uint8_t r, uint8_t g, uint8_t b, uint32_t w = 8, uint32_t h = 6) {
    ScenePhoto photo;
    photo.width = w;
    photo.height = h;
    for (uint32_t i = 0; i < w * h; ++i) photo.rgb.insert(photo.rgb.end(), {r, g, b});
    return photo;
}

// The sensor is as large as the frame, so the whole array is read. Tests of windows and binning
// enlarge the sensor afterwards and set an offset or a step.
SceneGeometry Frame(uint32_t w, uint32_t h, uint8_t order = usbsim::kSceneGBRG) {
    SceneGeometry g;
    g.width = w;
    g.height = h;
    g.sensorWidth = w;
    g.sensorHeight = h;
    g.colorOrder = order;
    return g;
}

TEST(SceneRadiance, EachFilterSiteSeesItsOwnColour) {
    const ScenePhoto photo = Uniform(200, 100, 50);
    // Multiplying by 257 stretches 8 bits to 16 exactly: 255 x 257 = 65535. The largest value
    // here, 200 x 257 = 51400, fits as well.
    constexpr uint16_t R = 200 * 257, G = 100 * 257, B = 50 * 257;
    struct Case {
        uint8_t order;
        uint16_t cell[4];  // (0,0), (1,0), (0,1), (1,1)
    } cases[] = {
        {usbsim::kSceneGBRG, {G, R, B, G}},
        {usbsim::kSceneRGGB, {R, G, G, B}},
        {usbsim::kSceneBGGR, {B, G, G, R}},
        {usbsim::kSceneGRBG, {G, B, R, G}},
        // The planes of a colour image: one channel everywhere.
        {usbsim::kSceneRed, {R, R, R, R}},
        {usbsim::kSceneGreen, {G, G, G, G}},
        {usbsim::kSceneBlue, {B, B, B, B}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.order));
        const SceneRadiance radiance(photo, Frame(4, 4, c.order));
        // The filter repeats every two pixels both ways, so the low bits of x and y pick the cell:
        // (1,0) is entry 1 and (0,1) entry 2.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(radiance.At(y * 4 + x), c.cell[(y & 1) * 2 + (x & 1)]) << x << "," << y;
    }
    // Without a filter a pixel sees the weighted sum of the channels, 59.8 + 58.7 + 5.7 = 124.2,
    // which scales to about 31919. The tolerance of 1 allows for rounding.
    const SceneRadiance mono(photo, Frame(4, 4, usbsim::kSceneMono));
    EXPECT_NEAR(mono.At(5), (0.299 * 200 + 0.587 * 100 + 0.114 * 50) * 257, 1.0);
}

TEST(SceneRadiance, AWindowCutsThePixelArrayAsTheSensorReadsIt) {
    // A photograph with detail everywhere, on a 64 x 48 array.
    ScenePhoto photo;
    photo.width = 32;
    photo.height = 24;
    // Steps of 37, wrapped at 256, make neighbouring samples differ, so a window displaced by a
    // pixel would not match by chance.
    for (uint32_t i = 0; i < 32 * 24 * 3; ++i) photo.rgb.push_back(static_cast<uint8_t>(i * 37));
    const SceneRadiance whole(photo, Frame(64, 48));
    SceneGeometry window = Frame(20, 10);
    window.sensorWidth = 64;
    window.sensorHeight = 48;
    window.x0 = 12;
    window.y0 = 6;
    const SceneRadiance cut(photo, window);
    // Pixel (0,0) of the window is array pixel (12,6), at index 6 x 64 + 12 = 396. Both offsets
    // are even, so the colour pattern keeps its phase as well.
    for (uint32_t y = 0; y < 10; ++y)
        for (uint32_t x = 0; x < 20; ++x)
            ASSERT_EQ(cut.At(y * 20 + x), whole.At((y + 6) * 64 + x + 12)) << x << "," << y;

    // Binning by 2 gathers the centre of each 2 x 2 block of array pixels.
    SceneGeometry binned = Frame(32, 24);
    // 32 x 24 pixels at a step of 2 cover the full 64 x 48 array.
    binned.sensorWidth = 64;
    binned.sensorHeight = 48;
    binned.stepX = binned.stepY = 2;
    const SceneRadiance half(photo, binned);
    EXPECT_EQ(half.Pixels(), 32u * 24u);
}

class SceneLightTest : public ::testing::Test {
  protected:
    // Lights a plain white photograph, so every site is at full scale when the exposure is 1000.
    // The lambda reads the fixture's member at the time it is called, which lets a test change the
    // exposure between frames; the returned object must not outlive the fixture.
    std::unique_ptr<SceneFrames> Frames(const SceneGeometry& g, uint32_t delay = 2) {
        SceneLight light;
        light.exposure = [this](const usbsim::CameraCore&) { return exposure; };
        light.fullScaleExposure = 1000;
        light.delayFrames = delay;
        return std::make_unique<SceneFrames>(
            std::make_shared<SceneRadiance>(Uniform(255, 255, 255), g), light);
    }
    // Any non-null core: the light reads only `exposure`.
    const usbsim::CameraCore* Core() const {
        return reinterpret_cast<const usbsim::CameraCore*>(this);
    }
    // Averages the samples. Two-byte samples are stored low byte first, so the second byte is
    // shifted up before the two are joined.
    static double Mean(const std::vector<uint8_t>& bytes, int bytesPerSample = 1) {
        double sum = 0;
        const size_t n = bytes.size() / bytesPerSample;
        for (size_t i = 0; i < n; ++i)
            sum += bytesPerSample == 2 ? bytes[2 * i] | bytes[2 * i + 1] << 8 : bytes[i];
        return sum / n;
    }
    // Stands for what the camera's registers hold now. Set it before BeginFrame, which settles the
    // exposure of that frame.
    double exposure = 0;
};

TEST_F(SceneLightTest, ANewExposureReachesTheFramesTheModelsDelayLater) {
    auto frames = Frames(Frame(8, 8), 2);
    // The 400 written at frame 2 is taken by frame 4, and the 200 of frame 5 by frame 7. The first
    // frames have no earlier setting to fall back on and take the 100 they were given.
    const double written[] = {100, 100, 400, 400, 400, 200, 200, 200};
    const double taken[] = {100, 100, 100, 100, 400, 400, 400, 200};
    for (uint32_t f = 0; f < 8; ++f) {
        exposure = written[f];
        frames->BeginFrame(f, Core());
        EXPECT_EQ(frames->ExposureOf(f), taken[f]) << "frame " << f;
    }
    auto immediate = Frames(Frame(8, 8), 0);
    exposure = 300;
    immediate->BeginFrame(0, Core());
    EXPECT_EQ(immediate->ExposureOf(0), 300);
}

TEST_F(SceneLightTest, LevelsFollowExposureLinearlyAndClipAtFullScale) {
    auto frames = Frames(Frame(64, 64), 0);
    struct Case {
        double exposure;
        // The mean is 255 x exposure / 1000, so 125 gives 31.9 and 500 gives 127.5. At 2000 and
        // 3000 the level would pass full scale and stays at 255.
        double mean;
    } cases[] = {{0, 0}, {125, 31.9}, {250, 63.8}, {500, 127.5}, {2000, 255}, {3000, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exposure);
        exposure = c.exposure;
        // The same frame number is begun again for each case, and the new exposure replaces the
        // previous one.
        frames->BeginFrame(1, Core());
        std::vector<uint8_t> bytes(64 * 64);
        frames->Render(1, 0, bytes.data(), bytes.size());
        EXPECT_NEAR(Mean(bytes), c.mean, 0.5);
    }
}

TEST_F(SceneLightTest, ShotNoiseIsSmallAndTheSameHoweverTheBlocksAreCut) {
    SceneGeometry g = Frame(128, 128);
    g.bytesPerSample = 2;
    g.bits = 12;
    auto frames = Frames(g, 0);
    exposure = 500;  // half of full scale: 2047.5 levels
    frames->BeginFrame(3, Core());
    std::vector<uint8_t> whole(128 * 128 * 2), cut(whole.size());
    frames->Render(3, 0, whole.data(), whole.size());
    // Blocks of odd lengths split samples between them.
    for (size_t at = 0; at < cut.size(); at += 333)
        frames->Render(3, at, cut.data() + at, std::min<size_t>(333, cut.size() - at));
    EXPECT_EQ(whole, cut);
    double sum = 0, squares = 0;
    for (size_t i = 0; i < 128 * 128; ++i) {
        const double v = whole[2 * i] | whole[2 * i + 1] << 8;
        EXPECT_LE(v, 4095);
        sum += v;
        squares += v * v;
    }
    const double mean = sum / (128 * 128);
    // The variance is the mean of the squares less the square of the mean.
    const double sigma = std::sqrt(squares / (128 * 128) - mean * mean);
    // With 16384 samples of sigma 29 the mean itself strays by about 29 / 128 = 0.23 levels, so
    // 2.0 leaves ample room.
    EXPECT_NEAR(mean, 2047.5, 2.0);
    // 10000 electrons at full scale: sqrt(2047.5 * 4095 / 10000) = 29 levels.
    EXPECT_NEAR(sigma, 29.0, 3.0);

    std::vector<uint8_t> next(whole.size());
    // The exposure is unchanged, so a difference between the frames can come only from the noise.
    frames->BeginFrame(4, Core());
    frames->Render(4, 0, next.data(), next.size());
    EXPECT_NE(whole, next) << "each frame has noise of its own";
}

TEST_F(SceneLightTest, BytesPastTheImageAreZero) {
    auto frames = Frames(Frame(4, 2), 0);
    exposure = 1000;
    frames->BeginFrame(0, Core());
    // The image has 4 x 2 = 8 bytes and 10 are asked for. The 0x55 filling shows that the last two
    // are really written as 0 and not skipped.
    std::vector<uint8_t> bytes(10, 0x55);
    frames->Render(0, 0, bytes.data(), bytes.size());
    EXPECT_EQ(bytes[7], 255);
    EXPECT_EQ(bytes[8], 0) << "a trailer byte";
    EXPECT_EQ(bytes[9], 0);
}

TEST(ScenePhoto, TheBuiltInPhotographDecodes) {
    const ScenePhoto& photo = usbsim::DefaultScenePhoto();
    EXPECT_EQ(photo.width, 512u);
    EXPECT_EQ(photo.height, 384u);
    ASSERT_EQ(photo.rgb.size(), 512u * 384u * 3u);
    // Not a blank picture: the red saucer and the white cup are both there.
    int reddish = 0, whitish = 0;
    // Each comparison adds 1 or 0. The limits are low against the 196608 pixels, so they catch a
    // blank or garbled picture without fixing its exact content.
    for (size_t i = 0; i < photo.rgb.size(); i += 3) {
        const int r = photo.rgb[i], g = photo.rgb[i + 1], b = photo.rgb[i + 2];
        reddish += r > 120 && g < 60 && b < 60;
        whitish += r > 200 && g > 200 && b > 200;
    }
    EXPECT_GT(reddish, 5000);
    EXPECT_GT(whitish, 1000);
}

}  // namespace
}  // namespace vandrel
