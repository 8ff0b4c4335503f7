/*
 * Resamples the photograph once into a radiance per frame pixel, then turns that radiance into
 * frame bytes at the exposure each frame was taken with. SceneRadiance does the first step in its
 * constructor and does not change afterwards, so several SceneFrames can share one. SceneFrames
 * does the second: BeginFrame stores a frame's exposure, and Render looks it up to produce any
 * byte range of that frame. A frame must be begun before it is rendered, or it comes out black.
 */
#include "sim/usb/scene/scene_frames.h"

#include <algorithm>
#include <cmath>

namespace vandrel::usbsim {
namespace {

// Bilinear sample of `photo` at (u, v) in photograph pixels; channel -1 is luma.
double Sample(const ScenePhoto& photo, double u, double v, int channel) {
    // Pixel centres lie at half coordinates, so u = 0.5 falls exactly on column 0. Clamping
    // repeats the edge pixels outwards; it needs a photograph of at least 1 x 1, or the bounds
    // would be reversed.
    const double x = std::clamp(u - 0.5, 0.0, photo.width - 1.0);
    const double y = std::clamp(v - 0.5, 0.0, photo.height - 1.0);
    const uint32_t x0 = static_cast<uint32_t>(x), y0 = static_cast<uint32_t>(y);
    const uint32_t x1 = std::min(x0 + 1, photo.width - 1), y1 = std::min(y0 + 1, photo.height - 1);
    const double fx = x - x0, fy = y - y0;
    auto at = [&](uint32_t px, uint32_t py) {
        if (channel >= 0) return static_cast<double>(photo.At(px, py, channel));
        return 0.299 * photo.At(px, py, 0) + 0.587 * photo.At(px, py, 1) +
               0.114 * photo.At(px, py, 2);
    };
    const double top = at(x0, y0) * (1 - fx) + at(x1, y0) * fx;
    const double bottom = at(x0, y1) * (1 - fx) + at(x1, y1) * fx;
    return top * (1 - fy) + bottom * fy;
}

// A hash of (frame, pixel): the noise of a frame is the same however its
// blocks are cut.
uint32_t Hash(uint32_t frame, size_t pixel) {
    uint64_t z = (uint64_t{frame} << 40) ^ pixel ^ 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<uint32_t>(z ^ (z >> 31));
}

// Unit-variance noise: the sum of two uniforms, centred and scaled.
double UnitNoise(uint32_t hash) {
    // The two 16-bit halves add up to 0..131070, so the centred result stays within about
    // -2.45..2.45. Each uniform has variance 1/12 and their sum 1/6, hence the factor sqrt(6).
    constexpr double kScale = 2.449489742783178 / 65536.0;  // sqrt(6) per 16-bit step
    return ((hash & 0xFFFF) + (hash >> 16) - 65535.0) * kScale;
}

}  // namespace

int SceneChannelAt(uint8_t order, uint32_t x, uint32_t y) {
    // The 2x2 cell row by row. The codes' letters name it column by column:
    // "GBRG" is G R over B G.
    static constexpr int kCells[4][4] = {
        {1, 0, 2, 1},  // GBRG
        {0, 1, 1, 2},  // RGGB
        {2, 1, 1, 0},  // BGGR
        {1, 2, 0, 1},  // GRBG
    };
    // Order 3 at (1, 0) reads cell 1 of {1, 2, 0, 1}, which is blue; at (0, 1) it reads cell 2,
    // red. The mask folds codes above 3 onto the four filters, so mono and single planes must be
    // handled before the call.
    return kCells[order & 3][(y & 1) * 2 + (x & 1)];
}

// StreamingProfile decides by this comparison whether to keep a radiance and a running stream, so
// a field left out here would let a stale picture survive a change.
bool SceneGeometry::operator==(const SceneGeometry& o) const {
    return width == o.width && height == o.height && sensorWidth == o.sensorWidth &&
           sensorHeight == o.sensorHeight && x0 == o.x0 && y0 == o.y0 && stepX == o.stepX &&
           stepY == o.stepY && colorOrder == o.colorOrder && bytesPerSample == o.bytesPerSample &&
           bits == o.bits;
}

SceneRadiance::SceneRadiance(const ScenePhoto& photo, const SceneGeometry& geometry)
    : geometry_(geometry), radiance_(size_t{geometry.width} * geometry.height, 0) {
    // Without a photograph or an array size the radiance stays all zero and the frames are black.
    if (photo.width == 0 || geometry.sensorWidth == 0 || geometry.sensorHeight == 0) return;
    // The photograph covers the array, cut to its shape around the centre.
    const double scale = std::max(double(geometry.sensorWidth) / photo.width,
                                  double(geometry.sensorHeight) / photo.height);
    // The larger ratio fills both directions and the surplus is cut evenly. A 3000 x 2000
    // photograph on a 1920 x 1080 array gets scale 0.64, becomes 1920 x 1280 and loses 100 rows at
    // the top and bottom.
    const double offsetX = (photo.width * scale - geometry.sensorWidth) / 2;
    const double offsetY = (photo.height * scale - geometry.sensorHeight) / 2;
    const bool plane = geometry.colorOrder >= kSceneRed && geometry.colorOrder <= kSceneBlue;
    const bool mono = geometry.colorOrder >= kSceneMono && !plane;
    for (uint32_t y = 0; y < geometry.height; ++y) {
        // The centre of the array pixels this frame pixel gathers.
        const double sy = geometry.y0 + (y + 0.5) * geometry.stepY;
        for (uint32_t x = 0; x < geometry.width; ++x) {
            const double sx = geometry.x0 + (x + 0.5) * geometry.stepX;
            // The filter cell follows the frame pixel, not the array pixel, so the colour order
            // holds from the frame's first pixel wherever the window starts.
            const int channel = mono    ? -1
                                : plane ? geometry.colorOrder - kSceneRed
                                        : SceneChannelAt(geometry.colorOrder, x, y);
            const double value =
                Sample(photo, (sx + offsetX) / scale, (sy + offsetY) / scale, channel);
            // 255 x 257 is 65535, so 8-bit white lands exactly on the top of the 16-bit range.
            radiance_[size_t{y} * geometry.width + x] =
                static_cast<uint16_t>(std::lround(value * 257.0));
        }
    }
}

SceneFrames::SceneFrames(std::shared_ptr<const SceneRadiance> radiance, SceneLight light)
    : radiance_(std::move(radiance)),
      light_(std::move(light)),
      fullScale_((1u << std::clamp<int>(radiance_->Geometry().bits, 1, 16)) - 1) {}

void SceneFrames::BeginFrame(uint32_t frame, const CameraCore* core) {
    const double now = core && light_.exposure ? std::max(0.0, light_.exposure(*core)) : 0.0;
    // The queue holds delayFrames + 1 samples and its front is the one in effect. With a delay of
    // 2, frame 3 uses the sample taken at frame 1, while frames 0 to 2 share the first sample.
    // Call this once per frame, in order, or the delay shifts.
    sampled_.push_back(now);
    while (sampled_.size() > light_.delayFrames + 1) sampled_.erase(sampled_.begin());
    frames_[frame % kRemembered] = frame;
    exposures_[frame % kRemembered] = sampled_.front();
}

double SceneFrames::ExposureOf(uint32_t frame) const {
    const uint32_t slot = frame % kRemembered;
    // A slot is reused after 16 frames, so an older frame no longer matches and yields 0, as does
    // one that was never begun.
    return frames_[slot] == frame ? exposures_[slot] : 0.0;
}

uint32_t SceneFrames::Level(size_t pixel, double exposure) const {
    const double level = radiance_->At(pixel) / 65535.0 * exposure / light_.fullScaleExposure;
    return static_cast<uint32_t>(std::min(level, 1.0) * fullScale_ + 0.5);
}

void SceneFrames::Render(uint32_t frame, size_t offset, uint8_t* out, size_t length) const {
    const SceneGeometry& g = radiance_->Geometry();
    const size_t bytesPerSample = g.bytesPerSample == 2 ? 2 : 1;
    const size_t imageBytes = radiance_->Pixels() * bytesPerSample;
    const double gain = ExposureOf(frame) / light_.fullScaleExposure * fullScale_ / 65535.0;
    // Electrons per level step: sigma in levels is sqrt(level / step).
    const double levelsPerElectron = fullScale_ / light_.fullWellElectrons;
    for (size_t i = 0; i < length; ++i) {
        const size_t byte = offset + i;
        if (byte >= imageBytes) {
            out[i] = 0;
            continue;
        }
        const size_t pixel = byte / bytesPerSample;
        const double mean = radiance_->At(pixel) * gain;
        // At 8 bits and 10000 electrons a level step is 0.0255 per electron, so a full-scale mean
        // of 255 gets a sigma of 2.55 levels, which is 100 electrons.
        const double sigma = std::sqrt(mean * levelsPerElectron);
        const double value =
            std::clamp(mean + sigma * UnitNoise(Hash(frame, pixel)), 0.0, double(fullScale_));
        const uint32_t level = static_cast<uint32_t>(value + 0.5);
        // A block may start or end inside a 2-byte sample. Both halves recompute the same level
        // because the noise depends only on frame and pixel; odd bytes take the high half.
        out[i] = static_cast<uint8_t>(bytesPerSample == 2 && (byte & 1) ? level >> 8 : level);
    }
}

}  // namespace vandrel::usbsim
