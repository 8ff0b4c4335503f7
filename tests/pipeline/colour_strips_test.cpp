// A colour frame whose demosaic and shift to bytes run in the strips gives
// the bytes of the frame done stage after stage over the whole image on one
// thread: every method, both depths, every Bayer order, odd sizes, output
// formats, row orders, byte orders, and with the stages that keep the shift
// out of the strips.
#include "pipeline/pl_frame_strips.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "control/frame_geometry.h"
#include "control/frame_steps.h"
#include "control/process_frame.h"
#include "isp/demosaic/demosaic_dispatch.h"
#include "isp/frame_pitch.h"
#include "isp/output/output_format.h"
#include "pipeline/pl_lock.h"
#include "pipeline/pl_new.h"
#include "pipeline/pl_setters.h"
#include "pipeline/pl_stages.h"
#include "pipeline_fixture.h"

namespace vandrel {
namespace {

using test::FakeOwner;

// Odd sizes, a frame too small for an interior, one exactly at the limit.
const PlResolution kSizes[] = {{37, 29}, {64, 47}, {5, 5}, {4, 6}, {23, 40}};
constexpr int kSizeCount = sizeof(kSizes) / sizeof(kSizes[0]);

PlModelInfo OddModel() {
    PlModelInfo m = test::ColourModel();
    m.maxWidth = 64;
    m.maxHeight = 48;
    m.resolutions = kSizes;
    m.resolutionCount = kSizeCount;
    m.curveSupported = 1;
    return m;
}

enum Variant { kNeutral, kStripStages, kWholeFrameStages, kCallerWork, kVariants };

struct Case {
    uint8_t pixelFormat;  // 2 RAW12 (16-bit pipeline) or 0 RAW8
    uint8_t method;
    uint8_t order;
    uint8_t size;
    uint32_t outputFormat;
    Variant variant;
    bool upsideDown = false;
    bool bgr = false;
    bool simd = false;
    bool ipp = false;
};

std::string Describe(const Case& c, const PlResolution* sizes = kSizes) {
    return "format " + std::to_string(c.pixelFormat) + " method " + std::to_string(c.method) +
           " order " + std::to_string(c.order) + " size " + std::to_string(sizes[c.size].width) +
           "x" + std::to_string(sizes[c.size].height) + " output " +
           std::to_string(c.outputFormat) + " variant " + std::to_string(c.variant) +
           (c.upsideDown ? " top-down" : "") + (c.bgr ? " bgr" : "") + (c.simd ? " simd" : "") +
           (c.ipp ? " ipp" : "");
}

void Configure(PlPipeline& p, const Case& c) {
    p.settings.VideoDemosaic = p.settings.StillDemosaic = c.method;
    p.simdEnabled = c.simd ? 1 : 0;
    p.ippEnabled = c.ipp ? 1 : 0;
    if (c.variant == kStripStages) {
        PL_SetVignet(&p, 0.5, 0.05);
        PL_SetVignetEnable(&p, true);
        const int32_t hsb[3] = {25, 190, 10};
        PL_SetHSB(&p, hsb);
        PL_SetContrastGamma(&p, 20, 120);
        const uint8_t low[4] = {5, 10, 0, 0}, high[4] = {240, 250, 230, 255};
        PL_SetLevelRange(&p, low, high);
        p.histoRequest = 1;
    }
    if (c.variant == kWholeFrameStages) {
        p.settings.pipeFlags |= 120u << kPlUsmShift;
        p.usmRadius = 1;
        p.settings.dynDefectT1 = 15;
        p.settings.dynDefectT2 = 60;
        p.histoRequest = 1;
    }
}

struct Frame {
    std::vector<uint8_t> raw;
    std::vector<uint8_t> output;
    std::vector<uint16_t> work;  // the caller's working frame
    PlHistogram histogram{};
};

// Threads of a frame: 1 (the frame thread alone), 2, 4 (the default on 8
// processors) or 8 (seven workers).
struct Rig {
    FakeOwner owner;
    Rig(const Case& c, uint32_t threads, const PlModelInfo& model = OddModel(),
        DemosaicCallback hook = nullptr)
        : owner(model) {
        owner.cpus = threads == 1 ? 1 : threads == 2 ? 4 : 8;
        if (threads == 8) owner.workerThreads = 7;
        owner.pixelFormat = c.pixelFormat;
        owner.outputFormat = c.outputFormat;
        owner.bayerOrder = c.order;
        owner.colorBgr = c.bgr ? 1 : 0;
        owner.upsideDown = c.upsideDown ? 1 : 0;
        owner.resIndex = c.size;
        PlbNew(owner, nullptr);
        Configure(*owner.Live(), c);
        owner.Live()->demosaicCallback = hook;
        PL_Start(owner, owner.Live());
    }
};

Frame NewFrame(const Case& c, uint32_t seed, const PlResolution* sizes = kSizes) {
    const size_t pixels =
        static_cast<size_t>(sizes[c.size].width) * static_cast<size_t>(sizes[c.size].height);
    Frame f;
    f.raw.resize(pixels * 2 + 64);
    std::mt19937 rng(seed);
    if (c.pixelFormat == 2) {
        auto* s = reinterpret_cast<uint16_t*>(f.raw.data());
        for (size_t i = 0; i < pixels; ++i) s[i] = static_cast<uint16_t>(rng() % 4096);
    } else {
        for (size_t i = 0; i < pixels; ++i) f.raw[i] = static_cast<uint8_t>(rng());
    }
    f.output.assign(pixels * 8 + 64, 0x5A);
    if (c.variant == kCallerWork) f.work.assign(pixels * 4 + 8, 0x1234);
    return f;
}

void* CallerWork(Frame& f) {
    return f.work.empty() ? nullptr : f.work.data();
}

// The frame through the library's own road: PlbProcessFrame.
void ThroughTheStrips(Rig& rig, Frame& f, const Case& c) {
    PlbProcessFrame(rig.owner, f.raw.data(), c.pixelFormat, f.output.data(), CallerWork(f), nullptr,
                    1, 0);
    f.histogram = rig.owner.Live()->histogram;
}

// The same frame stage after stage over the whole image: the demosaic on
// this thread, the strip stages alone, the whole-frame stages, the shift to
// bytes and the output stage. `raw` is the frame as the raw stages left it.
template <typename T>
void StageByStage(Rig& rig, Frame& f, const std::vector<uint8_t>& raw) {
    PlFrameScope scope(rig.owner);
    PlPipeline& p = *scope.pipeline();
    const FrameGeometry g = FrameGeometryOf(p, nullptr, 1);
    const bool mono = p.settings.monochrome != 0;
    T* work = WorkFrameFor<T>(p, g, f.output.data(), CallerWork(f));
    PlWorkFrame whole = WholeFrame(p, work, g, mono, false);
    RunDemosaic(p, whole, raw.data(), p.OrderCode(), p.settings.VideoDemosaic);
    PlStripJob job;
    job.data = work;
    job.height = static_cast<uint32_t>(g.height);
    job.mono = mono;
    ASSERT_TRUE(PlRunStrips(p, job));
    if (p.histoRequest) PublishStripHistogram(p, mono);
    RunUnsharpMask(p, whole);
    RunDynamicDefect(p, whole);
    if constexpr (sizeof(T) == 2)
        OutputUshort(p, g, work, f.output.data(), CallerWork(f), mono);
    else
        OutputByte(p, g, work, mono);
    f.histogram = p.histogram;
}

std::vector<Case> AllCases() {
    std::vector<Case> cases;
    const uint32_t outputs[] = {kOutputRgb24, kOutputRgb48, kOutputRgb32, kOutputRgb24,
                                kOutputRgb64};
    int i = 0;
    for (uint8_t format : {uint8_t{2}, uint8_t{0}})
        for (uint8_t method = 0; method <= 4; ++method)
            for (uint8_t order = 0; order < 4; ++order)
                for (uint8_t size = 0; size < kSizeCount; ++size, ++i) {
                    Case c{format, method,         order,
                           size,   outputs[i % 5], static_cast<Variant>(i % kVariants)};
                    c.upsideDown = i % 3 == 1;
                    c.bgr = i % 7 < 3;
                    c.simd = i % 2 == 0;
                    c.ipp = i % 5 == 2;
                    cases.push_back(c);
                }
    return cases;
}

TEST(ColourStrips, EveryMethodAndFormatGivesTheStageByStageBytes) {
    uint32_t seed = 1;
    for (const Case& c : AllCases()) {
        SCOPED_TRACE(Describe(c));
        Frame reference = NewFrame(c, seed);
        Rig alone(c, 1);
        {
            // The raw stages run in place before the demosaic in both roads;
            // one run of the library's road gives the frame they leave.
            Frame probe = NewFrame(c, seed);
            Rig first(c, 1);
            ThroughTheStrips(first, probe, c);
            if (c.pixelFormat == 2)
                StageByStage<uint16_t>(alone, reference, probe.raw);
            else
                StageByStage<uint8_t>(alone, reference, probe.raw);
        }
        for (uint32_t threads : {1u, 2u, 4u, 8u}) {
            SCOPED_TRACE(threads);
            Frame f = NewFrame(c, seed);
            Rig rig(c, threads);
            ASSERT_EQ(rig.owner.Live()->workerCount, threads - 1);
            ThroughTheStrips(rig, f, c);
            EXPECT_EQ(f.output, reference.output);
            EXPECT_EQ(f.work, reference.work);
            EXPECT_EQ(std::memcmp(&f.histogram, &reference.histogram, sizeof(PlHistogram)), 0);
        }
        ++seed;
    }
}

// Frames large enough for several bands per strip and the homogeneity
// method's refinement on four threads at once; with a hook installed the
// demosaic stays whole.
const PlResolution kLarge[] = {{640, 480}, {641, 479}};

int FillingHook(uint32_t, int32_t w, int32_t h, const void* raw, void* out, uint8_t, void*) {
    const auto* r = static_cast<const uint16_t*>(raw);
    auto* o = static_cast<uint16_t*>(out);
    for (size_t i = 0; i < size_t(w) * h; ++i) o[i * 3] = o[i * 3 + 1] = o[i * 3 + 2] = r[i];
    return 0;
}

TEST(ColourStrips, LargeFramesAndTheDemosaicHook) {
    PlModelInfo model = OddModel();
    model.resolutions = kLarge;
    model.resolutionCount = 2;
    model.maxWidth = 641;
    model.maxHeight = 480;
    for (uint8_t method : {uint8_t{0}, uint8_t{1}, uint8_t{2}, uint8_t{3}}) {
        for (uint8_t size : {uint8_t{0}, uint8_t{1}}) {
            for (DemosaicCallback hook : {DemosaicCallback{nullptr}, &FillingHook}) {
                Case c{2, method, 1, size, kOutputRgb24, size ? kNeutral : kStripStages};
                c.simd = true;
                SCOPED_TRACE(Describe(c, kLarge) + (hook ? " hook" : ""));
                Frame reference = NewFrame(c, 3, kLarge);
                {
                    Frame probe = NewFrame(c, 3, kLarge);
                    Rig first(c, 1, model, hook);
                    first.owner.maxFrameBytes = 641 * 480 * 2;
                    ThroughTheStrips(first, probe, c);
                    Rig alone(c, 1, model, hook);
                    StageByStage<uint16_t>(alone, reference, probe.raw);
                }
                Frame f = NewFrame(c, 3, kLarge);
                Rig rig(c, 8, model, hook);
                ASSERT_EQ(rig.owner.Live()->workerCount, 7u);
                ThroughTheStrips(rig, f, c);
                EXPECT_EQ(f.output, reference.output);
                EXPECT_EQ(std::memcmp(&f.histogram, &reference.histogram, sizeof(PlHistogram)), 0);
            }
        }
    }
}

// The linear table maps the mosaic over the strips before the demosaic reads
// it: every sample exactly once (the table is not idempotent, so a row mapped
// twice or not at all shows), the same as the frame mapped beforehand by the
// plain per-sample read with the table off.
TEST(ColourStrips, LinearTableMapsEverySampleOnceOnAnyThreadCount) {
    std::mt19937 rng(38);
    std::vector<uint8_t> table8(256);
    for (uint8_t& t : table8) t = static_cast<uint8_t>(rng());
    std::vector<uint16_t> table16(4096);
    for (uint16_t& t : table16) t = static_cast<uint16_t>(rng() % 4096);
    for (uint8_t format : {uint8_t{2}, uint8_t{0}}) {
        for (uint8_t size : {uint8_t{0}, uint8_t{4}}) {
            Case c{format, 0, 1, size, kOutputRgb24, kNeutral};
            c.simd = true;
            SCOPED_TRACE(Describe(c));
            Frame reference = NewFrame(c, 5);
            const size_t pixels = static_cast<size_t>(kSizes[size].width) * kSizes[size].height;
            for (size_t i = 0; i < pixels; ++i) {
                if (format == 2) {
                    auto* s = reinterpret_cast<uint16_t*>(reference.raw.data()) + i;
                    *s = table16[*s];
                } else {
                    reference.raw[i] = table8[reference.raw[i]];
                }
            }
            Rig plain(c, 1);
            ThroughTheStrips(plain, reference, c);
            for (uint32_t threads : {1u, 2u, 4u, 8u}) {
                SCOPED_TRACE(threads);
                Frame f = NewFrame(c, 5);
                Rig rig(c, threads);
                PlPipeline& p = *rig.owner.Live();
                p.linearLut8 = table8.data();
                p.linearLut16 = table16.data();
                p.settings.processFlags |= kPlProcessLinear;
                ThroughTheStrips(rig, f, c);
                EXPECT_EQ(f.output, reference.output);
            }
        }
    }
}

// Frames back to back on eight threads for every method: run it in the
// ThreadSanitizer build, where a strip that reads rows another strip is still
// writing is reported.
TEST(ColourStripsStress, EveryMethodFrameAfterFrameOnEightThreads) {
    for (uint8_t format : {uint8_t{2}, uint8_t{0}}) {
        for (uint8_t method = 0; method <= 3; ++method) {
            Case c{format, method, 2, 1, kOutputRgb24, kStripStages};
            c.simd = method % 2 == 0;
            SCOPED_TRACE(Describe(c));
            Frame reference = NewFrame(c, 11);
            Rig alone(c, 1);
            ThroughTheStrips(alone, reference, c);
            Rig rig(c, 8);
            for (int i = 0; i < 20; ++i) {
                Frame f = NewFrame(c, 11);
                ThroughTheStrips(rig, f, c);
                ASSERT_EQ(f.output, reference.output) << i;
            }
        }
    }
}

}  // namespace
}  // namespace vandrel
