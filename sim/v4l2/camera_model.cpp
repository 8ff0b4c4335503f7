/*
 * Builds simulated cameras and works out how much light their settings give a picture. MakeCamera
 * turns the spec's formats into stream descriptors, creates a profile from them, seeds its
 * controls and tunnel parameters by tunnel kind, and then gives that profile to the camera core.
 * LightExposureLocked reads the same entries back in the units of the same tunnel kind, so a seed
 * table and its branch there must change together.
 */
#include "sim/v4l2/camera_model.h"

#include <algorithm>

namespace vandrel::v4l2sim::detail {
namespace {

using usbsim::UvcEntity;
using usbsim::UvcTunnel;

constexpr uint8_t kExposureSelector = 0x04;    // camera terminal, 100 us units
constexpr uint8_t kBrightnessSelector = 0x02;  // processing unit
constexpr uint8_t kGainSelector = 0x04;        // processing unit
constexpr int kPenvokExposure = 12, kPenvokGain = 14;
// Gain codes per 1x of added gain: code 4 gives 1.5x and code 8 gives 2x.
constexpr double kPenvokGainStep = 8.0;

struct ControlSeed {
    UvcEntity entity;
    uint8_t selector;
    usbsim::UvcControlValues values;  // length, cur, min, max, def
};

// Every camera: the gain in hundredths (100 = 1x).
const ControlSeed kCommonSeeds[] = {
    {UvcEntity::kProcessingUnit, kGainSelector, {2, 100, 100, 1600, 100}},
};

// Dralix cameras: the time in milliseconds, and the white-balance gains the
// wrapper reads from the focus, contrast and sharpness controls.
const ControlSeed kDralixSeeds[] = {
    {UvcEntity::kProcessingUnit, kBrightnessSelector, {2, 30, 1, 1000, 30}},
    {UvcEntity::kCameraTerminal, 0x06, {2, 128, 0, 255, 128}},  // red
    {UvcEntity::kProcessingUnit, 0x03, {2, 128, 0, 255, 128}},  // green
    {UvcEntity::kProcessingUnit, 0x08, {2, 128, 0, 255, 128}},  // blue
};
// Two products hold red and blue in one focus control, red in its low byte.
constexpr uint16_t kPackedBalanceProducts[] = {0xABCE, 0xABCD};
// Both bytes hold 128, the same default as the separate colour seeds, and the maximum lets each
// byte reach 255.
const usbsim::UvcControlValues kPackedFocus{2, 0x8080, 0, 0xFFFF, 0x8080};

struct TunnelSeed {
    int index;
    usbsim::UvcTunnelParam param;  // value, min, max, def
};

const TunnelSeed kDralixParams[] = {
    {4, {48, 16, 208, 48}},     // automatic-exposure target
    {5, {3, 0, 7, 3}},          // denoise
    {19, {1, 0, 1, 1}},         // automatic exposure
    {22, {3, 0, 7, 3}},         // sharpness
    {23, {64, 0, 128, 64}},     // saturation
    {24, {100, 72, 500, 100}},  // gamma
    {25, {32, 0, 100, 32}},     // contrast
    {26, {0, -64, 64, 0}},      // brightness
    {27, {1, 0, 2, 1}},         // mains frequency: 1 is 50 Hz
};

const TunnelSeed kPenvokParams[] = {
    {kPenvokExposure, {16, 1, 999, 16}},
    {kPenvokGain, {0, 0, 63, 0}},
    {6, {0, 0, 2, 0}},  // mains frequency: 0 is 50 Hz
};

std::vector<SimFormat> DefaultFormats() {
    return {{Pixels::kMjpeg, 1280, 720},
            {Pixels::kMjpeg, 1920, 1080},
            {Pixels::kMjpeg, 640, 480},
            {Pixels::kYuyv, 640, 480},
            {Pixels::kYuyv, 320, 240}};
}

// The streaming formats of the camera's descriptors, as sim/usb lays them out.
std::vector<usbsim::UvcStreamFormat> StreamFormats(const std::vector<SimFormat>& formats,
                                                   double fps) {
    // Frame intervals are in units of 100 ns: 30 frames per second gives 333333. A rate of zero or
    // less falls back to 30, which also avoids dividing by zero.
    const auto interval = static_cast<uint32_t>(1e7 / (fps > 0 ? fps : 30));
    usbsim::UvcStreamFormat mjpeg, yuyv;
    yuyv.mjpeg = false;
    // Sizes are grouped by pixel format and keep their order within each group. A list that mixes
    // the two therefore comes out with all MJPEG sizes ahead of the YUYV ones.
    for (const SimFormat& f : formats) {
        usbsim::UvcFrameSize size{static_cast<uint16_t>(f.width), static_cast<uint16_t>(f.height),
                                  interval};
        (f.pixels == Pixels::kMjpeg ? mjpeg : yuyv).frames.push_back(size);
    }
    std::vector<usbsim::UvcStreamFormat> out;
    // A format without sizes is left out, so a camera with YUYV sizes only has a single format.
    if (!mjpeg.frames.empty()) out.push_back(mjpeg);
    if (!yuyv.frames.empty()) out.push_back(yuyv);
    return out;
}

// Reads the low 16 bits as a signed number: 0x7FFF stays 32767, while 0xFFFF becomes -1.
int64_t Signed16(int64_t v) {
    return static_cast<int16_t>(static_cast<uint16_t>(v));
}

}  // namespace

// An empty list in the spec means the defaults. The reference may point into the camera itself, so
// it must not outlive the camera.
const std::vector<SimFormat>& FormatsOf(const SimCamera& camera) {
    static const std::vector<SimFormat> defaults = DefaultFormats();
    return camera.spec.formats.empty() ? defaults : camera.spec.formats;
}

std::shared_ptr<SimCamera> MakeCamera(const CameraSpec& spec, uint32_t number) {
    auto camera = std::make_shared<SimCamera>();
    camera->number = number;
    // Must be set before the layout is built, because FormatsOf reads the formats from the
    // camera's own spec.
    camera->spec = spec;
    usbsim::UvcLayout layout;
    layout.product = spec.product;
    layout.formats = StreamFormats(FormatsOf(*camera), spec.framesPerSecond);
    camera->profile = std::make_shared<usbsim::UvcProfile>(layout);
    usbsim::UvcProfile& p = *camera->profile;
    p.SetTunnel(spec.tunnel);
    for (const ControlSeed& s : kCommonSeeds) p.Control(s.entity, s.selector) = s.values;
    if (spec.tunnel == UvcTunnel::kDralix) {
        for (const ControlSeed& s : kDralixSeeds) p.Control(s.entity, s.selector) = s.values;
        for (const TunnelSeed& t : kDralixParams) p.TunnelParam(t.index) = t.param;
        // Has to follow the seed loop: that loop writes the plain red value to the same focus
        // control, and would overwrite the packed one if it ran later.
        for (uint16_t product : kPackedBalanceProducts)
            if (spec.productId == product)
                p.Control(UvcEntity::kCameraTerminal, 0x06) = kPackedFocus;
    }
    if (spec.tunnel == UvcTunnel::kPenvok)
        for (const TunnelSeed& t : kPenvokParams) p.TunnelParam(t.index) = t.param;
    // Created last, so the core receives a profile that is already seeded. It is the same shared
    // object that LightExposureLocked reads.
    camera->core = std::make_unique<usbsim::CameraCore>(0x0100, camera->profile);
    return camera;
}

// The result is the exposure time in microseconds multiplied by the gain, whichever units the
// camera keeps, so values of different camera kinds can be compared.
double LightExposureLocked(SimCamera& camera) {
    usbsim::UvcProfile& p = *camera.profile;
    const double gain =
        std::max<int64_t>(p.Control(UvcEntity::kProcessingUnit, kGainSelector).cur, 0) / 100.0;
    switch (camera.spec.tunnel) {
        case UvcTunnel::kDralix: {
            // The seeded 30 ms at gain 100 gives 30000. A stored 0xFFFF counts as -1 and is raised
            // to 0, which gives no light.
            const int64_t ms =
                Signed16(p.Control(UvcEntity::kProcessingUnit, kBrightnessSelector).cur);
            return std::max<int64_t>(ms, 0) * 1000.0 * gain;
        }
        case UvcTunnel::kPenvok: {
            // The gain control plays no part here; the gain comes from the code alone. 16 ms with
            // code 4 gives 16000 * 1.5 = 24000.
            const int64_t ms = p.TunnelParam(kPenvokExposure).value;
            const int64_t code = p.TunnelParam(kPenvokGain).value;
            return std::max<int64_t>(ms, 0) * 1000.0 *
                   (1.0 + std::max<int64_t>(code, 0) / kPenvokGainStep);
        }
        default: {
            // Taken as an unsigned 32-bit count, so there is no clamp as in the other branches.
            // 200 units at gain 150 give 20000 * 1.5 = 30000.
            const auto units =
                static_cast<uint32_t>(p.Control(UvcEntity::kCameraTerminal, kExposureSelector).cur);
            return units * 100.0 * gain;
        }
    }
}

}  // namespace vandrel::v4l2sim::detail
