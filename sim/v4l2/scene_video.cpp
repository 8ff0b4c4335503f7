/*
 * Renders the simulated camera's pictures and converts them between pixel layouts. SceneVideo::Rgb
 * renders red, green and blue as three separate grey planes and interleaves them into packed rows,
 * the layout that EncodeJpeg and RgbToYuyv take as input; YuyvToRgb goes the other way. The
 * resampled photographs are shared by the whole process behind their own mutex, while a SceneVideo
 * keeps its planes and buffers to itself without a lock.
 */
#include "sim/v4l2/scene_video.h"

#include <turbojpeg.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>

#include "sim/usb/scene/scene_photo.h"

namespace vandrel::v4l2sim::detail {
namespace {

constexpr usbsim::SceneColorOrder kPlanes[3] = {usbsim::kSceneRed, usbsim::kSceneGreen,
                                                usbsim::kSceneBlue};
constexpr int kJpegQuality = 85;
constexpr uint8_t kMarker = 0xFF, kHuffmanTables = 0xC4, kStartOfScan = 0xDA;

// The photograph resampled for a frame size, once per size and plane for the
// whole process: building it is slow, switching sizes back must not be.
std::shared_ptr<const usbsim::SceneRadiance> Radiance(uint32_t width, uint32_t height, int plane) {
    // Held while a photograph is built too, so a second thread asking for the same size waits for
    // it instead of building it again.
    static std::mutex mutex;
    static std::map<std::pair<uint64_t, int>, std::shared_ptr<const usbsim::SceneRadiance>> made;
    std::lock_guard<std::mutex> lock(mutex);
    // The width is widened before the shift and fills the upper 32 bits, so 640 x 480 and 480 x
    // 640 get different keys.
    auto& slot = made[{uint64_t{width} << 32 | height, plane}];
    if (!slot) {
        usbsim::SceneGeometry g;
        g.width = g.sensorWidth = width;
        g.height = g.sensorHeight = height;
        g.colorOrder = kPlanes[plane];
        slot = std::make_shared<const usbsim::SceneRadiance>(usbsim::DefaultScenePhoto(), g);
    }
    return slot;
}

// Adding a half makes the cast round: 16.6 becomes 17.1, then 17. The range is limited first
// because casting a double outside it is undefined.
uint8_t Clamp(double v) {
    return static_cast<uint8_t>(std::clamp(v + 0.5, 0.0, 255.0));
}

// The image without its Huffman-table segments, as Motion-JPEG leaves them out.
std::vector<uint8_t> WithoutHuffmanTables(const uint8_t* jpeg, size_t size) {
    std::vector<uint8_t> out(jpeg, jpeg + std::min<size_t>(size, 2));
    size_t at = 2;
    while (at + 4 <= size && jpeg[at] == kMarker) {
        const uint8_t marker = jpeg[at + 1];
        if (marker == kStartOfScan) break;  // entropy-coded data follow
        // The big-endian length counts its own two bytes but not the marker's: 01 A2 is 418, so
        // the segment takes 420 bytes.
        const size_t length = 2 + (size_t{jpeg[at + 2]} << 8 | jpeg[at + 3]);
        if (at + length > size) break;
        if (marker != kHuffmanTables) out.insert(out.end(), jpeg + at, jpeg + at + length);
        at += length;
    }
    out.insert(out.end(), jpeg + at, jpeg + size);
    return out;
}

}  // namespace

const std::vector<uint8_t>& SceneVideo::Rgb(uint32_t n, uint32_t width, uint32_t height,
                                            double exposure, const usbsim::CameraCore& camera) {
    if (width != width_ || height != height_ || !planes_[0]) {
        width_ = width;
        height_ = height;
        for (int c = 0; c < 3; ++c) {
            usbsim::SceneLight light;
            // The light reads the member through `this`, so the object must stay at its address
            // once the planes exist.
            light.exposure = [this](const usbsim::CameraCore&) { return exposure_; };
            light.fullScaleExposure = kFullScaleExposure;
            planes_[c] = std::make_unique<usbsim::SceneFrames>(Radiance(width, height, c), light);
        }
    }
    const size_t pixels = size_t{width} * height;
    plane_.resize(pixels);
    rgb_.resize(pixels * 3);
    // The light takes the exposure given, not the camera's registers.
    exposure_ = exposure;
    // Plane c fills every third byte from c on: green (c = 1) of pixel 2 lands at byte 7.
    for (int c = 0; c < 3; ++c) {
        planes_[c]->BeginFrame(n, &camera);
        planes_[c]->Render(n, 0, plane_.data(), pixels);
        for (size_t i = 0; i < pixels; ++i) rgb_[3 * i + c] = plane_[i];
    }
    // The next call overwrites this buffer; a caller that keeps a frame copies it.
    return rgb_;
}

std::vector<uint8_t> EncodeJpeg(const uint8_t* rgb, uint32_t width, uint32_t height,
                                bool huffmanTables) {
    tjhandle handle = tjInitCompress();
    if (!handle) return {};
    // Left null so that TurboJPEG allocates the image itself, which is why tjFree must release it.
    // A failed compression returns an empty vector.
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    const int failed =
        tjCompress2(handle, rgb, static_cast<int>(width), 0, static_cast<int>(height), TJPF_RGB,
                    &jpeg, &size, TJSAMP_422, kJpegQuality, 0);
    std::vector<uint8_t> out;
    if (!failed)
        out = huffmanTables ? std::vector<uint8_t>(jpeg, jpeg + size)
                            : WithoutHuffmanTables(jpeg, size);
    tjFree(jpeg);
    tjDestroy(handle);
    return out;
}

void RgbToYuyv(const uint8_t* rgb, uint32_t width, uint32_t height, uint8_t* yuyv) {
    // Two pixels, 6 bytes of RGB, become 4 bytes Y U Y V. Pairs run through the image without
    // regard to rows, so the width must be even.
    for (size_t i = 0, pairs = size_t{width} * height / 2; i < pairs; ++i) {
        const uint8_t* p = rgb + 6 * i;
        double u = 0, v = 0;
        for (int k = 0; k < 2; ++k) {
            const double r = p[3 * k], g = p[3 * k + 1], b = p[3 * k + 2];
            // White gives 16 + 0.859 x 255 = 235 and black 16. U and V are summed over both
            // pixels, offset included, and halved below.
            yuyv[4 * i + 2 * k] = Clamp(16 + 0.257 * r + 0.504 * g + 0.098 * b);
            u += 128 - 0.148 * r - 0.291 * g + 0.439 * b;
            v += 128 + 0.439 * r - 0.368 * g - 0.071 * b;
        }
        yuyv[4 * i + 1] = Clamp(u / 2);
        yuyv[4 * i + 3] = Clamp(v / 2);
    }
}

void YuyvToRgb(const uint8_t* yuyv, uint32_t width, uint32_t height, uint8_t* rgb, bool bgr) {
    for (size_t i = 0, pairs = size_t{width} * height / 2; i < pairs; ++i) {
        // Luma 235 gives 1.164 x 219 = 254.9, rounded to 255; values under 16 clamp to 0 when the
        // chroma is neutral.
        const double u = yuyv[4 * i + 1] - 128.0, v = yuyv[4 * i + 3] - 128.0;
        for (int k = 0; k < 2; ++k) {
            const double y = 1.164 * (yuyv[4 * i + 2 * k] - 16.0);
            uint8_t* out = rgb + 6 * i + 3 * k;
            const uint8_t r = Clamp(y + 1.596 * v), g = Clamp(y - 0.392 * u - 0.813 * v),
                          b = Clamp(y + 2.017 * u);
            out[0] = bgr ? b : r;
            out[1] = g;
            out[2] = bgr ? r : b;
        }
    }
}

}  // namespace vandrel::v4l2sim::detail
