// Every camera kind into every output format, with sharpening, defect
// correction, the marker and a histogram on: each frame completes inside its
// buffers (the sanitizer trees check the bounds) and, for the formats the
// camera object lets a camera choose, writes its image.
#include <gtest/gtest.h>

#include "control/process_frame.h"
#include "control_fixture.h"
#include "isp/output/output_format.h"

namespace vandrel {
namespace {

using test::ColourModel;
using test::ControlOwner;
using test::MakePipeline;
using test::MonoModel;

struct Camera {
    const char* name;
    bool mono;
    uint8_t sensorBits;
    uint8_t format;
};

TEST(OutputFormats, EveryCameraKindIntoEveryFormat) {
    const Camera cameras[] = {
        {"colour 8", false, 8, kFormatRaw8},
        {"colour 12", false, 12, kFormatRaw12},
        {"colour 12 in RAW8", false, 12, kFormatRaw8},
        {"mono 8", true, 8, kFormatRaw8},
        {"mono 12", true, 12, kFormatRaw12},
        {"RGB888", false, 8, kFormatRgb888},
        {"UYVY", false, 8, kFormatUyvy},
        {"YUV411", false, 8, kFormatYuv411},
        {"VUYY", false, 8, kFormatVuyy},
    };
    const uint32_t outputs[] = {kOutputRgb24, kOutputRgb48,  kOutputRgb32,
                                kOutputGrey8, kOutputGrey16, kOutputRgb64};
    constexpr int w = 640, h = 480;
    for (const Camera& c : cameras) {
        for (uint32_t out : outputs) {
            // The options the camera object accepts: no grey output on colour
            // models, no 16-bit output on 8-bit models.
            const bool accepted = (c.mono || (out != kOutputGrey8 && out != kOutputGrey16)) &&
                                  (c.sensorBits > 8 || !IsSixteenBitOutput(out));
            SCOPED_TRACE(testing::Message() << c.name << ", output " << out);
            ControlOwner owner(c.mono ? MonoModel(c.sensorBits) : ColourModel(c.sensorBits));
            owner.cpus = 8;
            MakePipeline(owner, c.format, out);
            PlPipeline* p = owner.Live();
            ASSERT_NE(p, nullptr);
            PL_Start(owner, p);
            p->settings.pipeFlags |= 60u << kPlUsmShift;
            p->settings.dynDefectT1 = 10;
            p->settings.dynDefectT2 = 20;
            p->aeMarker = 1;
            p->histoRequest = 1;
            p->bbRequest = 1;
            p->wbRequest = 1;
            const size_t bytes = OutputFrameBytes(w, h, OutputFormatOf(out).samples,
                                                  OutputFormatOf(out).sampleBytes, false);
            std::vector<uint8_t> frame(size_t{w} * h * 3 + 4096), output(bytes, 0xEE);
            for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i * 13);
            std::vector<uint8_t> work(size_t{w} * h * 8);
            PlbProcessFrame(owner, frame.data(), c.format, output.data(), work.data(), nullptr, 1,
                            0);
            EXPECT_EQ(owner.processedFrames.load(), 1u);
            // The colour demosaic leaves the fourth sample of RGB32/RGB64 alone.
            if (accepted) {
                EXPECT_LE(std::count(output.begin(), output.end(), 0xEE),
                          static_cast<long>(bytes / 4));
            }
        }
    }
}

}  // namespace
}  // namespace vandrel
