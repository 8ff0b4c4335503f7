// A raw frame as the simulated cameras send it (their frame pattern) through
// PlbProcessFrame, with workers, against the same stages run offline one
// after another on the whole frame.
#include <gtest/gtest.h>

#include "control/frame_geometry.h"
#include "control/frame_steps.h"
#include "control/process_frame.h"
#include "control_fixture.h"
#include "isp/frame_pitch.h"
#include "isp/output/output_format.h"
#include "isp/output/shift_to_byte.h"
#include "pipeline/pl_setters.h"
#include "pipeline/pl_stages.h"
#include "sim/usb/frame_pattern.h"

namespace vandrel {
namespace {

using test::ColourModel;
using test::ControlOwner;
using test::MakePipeline;

constexpr int kW = 640, kH = 480;

struct Case {
    const char* name;
    uint8_t sensorBits;
    uint8_t format;
    uint32_t output;
    bool tuned;  // settings away from neutral
};

// Moves colour, tone, level range and sharpening away from neutral. Offline and Driven both call
// it on their own pipeline before the frame; a change made in only one of them would break the
// comparison.
void Tune(PlPipeline& p) {
    const int32_t hsb[3] = {10, 170, 5};
    PL_SetHSB(&p, hsb);
    PL_SetContrastGamma(&p, 15, 120);
    const uint8_t low[4] = {8, 4, 2, 0}, high[4] = {240, 250, 245, 255};
    PL_SetLevelRange(&p, low, high);
    // The strength is ORed into its bit field, so it comes out as 80 only if those bits were zero
    // before.
    p.settings.pipeFlags |= 80u << kPlUsmShift;
}

// The stages of a colour frame in their order, on the frame thread alone.
std::vector<uint8_t> Offline(const Case& c, std::vector<uint8_t> raw) {
    // PL_Start is not called here, and raw is a private copy, so stages that write to it do not
    // affect the caller's frame.
    ControlOwner owner(ColourModel(c.sensorBits));
    MakePipeline(owner, c.format, c.output);
    PlPipeline& p = *owner.Live();
    if (c.tuned) Tune(p);
    const FrameGeometry g = FrameGeometryOf(p, nullptr, 1);
    const size_t outBytes = BytePitch(kW, p.channels) * kH;
    std::vector<uint8_t> out(outBytes);
    std::vector<uint16_t> work16(UshortPitch(kW, p.channels) * kH);
    // A 16-bit pipeline works in its own buffer of 16-bit samples and is converted at the end; an
    // 8-bit one works directly in the output buffer.
    void* work = p.sixteenBit ? static_cast<void*>(work16.data()) : out.data();
    PlWorkFrame whole = WholeFrame(p, work, g, false, true);
    // The demosaic comes first because it fills the working frame the later stages change.
    // Sharpening and defect correction then see the whole frame after the strip stages have
    // finished with every row.
    RunDemosaic(p, whole, raw.data(), p.OrderCode(), p.settings.VideoDemosaic);
    RunStripStages(p, whole);
    RunUnsharpMask(p, whole);
    RunDynamicDefect(p, whole);
    if (p.sixteenBit) {
        ShiftToByte(work16.data(), out.data(), kW, kH, p.channels, p.bitDepth, false);
        OutputUshort(p, g, work16.data(), out.data(), nullptr, false);  // shifts again: same bytes
    } else {
        OutputByte(p, g, out.data(), false);
    }
    return out;
}

std::vector<uint8_t> Driven(const Case& c, std::vector<uint8_t> raw) {
    ControlOwner owner(ColourModel(c.sensorBits));
    owner.cpus = 8;
    MakePipeline(owner, c.format, c.output);
    PlPipeline& p = *owner.Live();
    PL_Start(owner, &p);
    // Without this check the comparison could pass with no worker involved and say nothing about
    // the strips.
    EXPECT_EQ(p.workerCount, 3u);
    if (c.tuned) Tune(p);
    // Starts at zero, as in Offline, so bytes that no stage writes compare equal in both images.
    std::vector<uint8_t> out(BytePitch(kW, p.channels) * kH);
    // Adds 4096 zero bytes behind the image, so reads up to that far past the last pixel stay
    // inside the buffer.
    raw.resize(raw.size() + 4096);
    PlbProcessFrame(owner, raw.data(), c.format, out.data(), nullptr, nullptr, 1, 0);
    return out;
}

TEST(SimPatternFrame, DriverMatchesTheStagesOffline) {
    const Case cases[] = {
        {"8-bit, neutral", 8, kFormatRaw8, kOutputRgb24, false},
        {"8-bit, tuned", 8, kFormatRaw8, kOutputRgb24, true},
        {"16-bit, tuned, RGB32", 16, kFormatRaw16, kOutputRgb32, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Samples deeper than 8 bits take two bytes, so the 16-bit case needs a raw frame of
        // 614400 bytes instead of 307200.
        const uint8_t bpp = c.sensorBits > 8 ? 2 : 1;
        const usbsim::FramePattern pattern(size_t{kW} * kH * bpp,
                                           {usbsim::PatternKind::kRamp, kW, bpp});
        // One image is generated and handed to both runs, so any difference comes from the
        // processing and not from the pattern.
        const std::vector<uint8_t> raw = pattern.Image(3);
        const auto driven = Driven(c, raw);
        const auto offline = Offline(c, raw);
        EXPECT_EQ(driven, offline);
        // Not a blank image: the ramp shows.
        EXPECT_NE(std::count(driven.begin(), driven.end(), driven[0]),
                  static_cast<long>(driven.size()));
    }
}

}  // namespace
}  // namespace vandrel
