// Counts the allocations of this program while frames run: after the first
// frame (which may size scratch areas) the frame paths allocate nothing. A
// one-push result writes the settings tree, so the one-push requests are
// made on the first frame only.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

#include "control/process_frame.h"
#include "control_fixture.h"
#include "isp/output/output_format.h"
#include "pipeline/pl_workers.h"
#include "support/counting_new.h"

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// The frame buffers and scratch areas come from aligned_alloc.
extern "C" void* __libc_memalign(size_t alignment, size_t n);
extern "C" void* aligned_alloc(size_t alignment, size_t n) {
    vandrel::test::allocations::CountOne();
    return __libc_memalign(alignment, n);
}
#endif

namespace vandrel {
namespace {

using test::ColourModel;
using test::ControlOwner;
using test::FrameBuffers;
using test::MakePipeline;
using test::MonoModel;

struct Case {
    const char* name;
    bool mono;
    uint8_t sensorBits;
    uint8_t format;
    uint32_t output;
    uint32_t cpus;
};

TEST(FrameAllocation, NoneAfterTheFirstFrame) {
    const Case cases[] = {
        {"colour 12-bit, 3 workers", false, 12, kFormatRaw12, kOutputRgb24, 8},
        {"colour 12-bit, alone", false, 12, kFormatRaw12, kOutputRgb32, 2},
        {"colour 8-bit", false, 8, kFormatRaw8, kOutputRgb24, 8},
        {"mono 12-bit", true, 12, kFormatRaw12, kOutputGrey8, 8},
        {"RGB888", false, 8, kFormatRgb888, kOutputRgb24, 8},
        {"UYVY to 4 channels", false, 8, kFormatUyvy, kOutputRgb32, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControlOwner owner(c.mono ? MonoModel(c.sensorBits) : ColourModel(c.sensorBits));
        owner.cpus = c.cpus;
        MakePipeline(owner, c.format, c.output);
        PlPipeline& p = *owner.Live();
        PL_Start(owner, &p);
        p.settings.pipeFlags |= 100u << kPlUsmShift;  // sharpening on
        p.settings.saturation = 150;
        p.settings.gamma = 120;
        p.settings.blackOffset[0] = p.settings.blackOffset[1] = p.settings.blackOffset[2] = 3;
        p.aeMarker = 1;
        FrameBuffers b(640 * 480);
        for (size_t i = 0; i < b.frame.size(); ++i) b.frame[i] = static_cast<uint8_t>(i * 7);
        auto frame = [&] {
            p.histoRequest = 1;
            PlbProcessFrame(owner, b.frame.data(), c.format, b.output.data(), nullptr, nullptr, 1,
                            0);
        };
        p.bbRequest = 1;
        p.wbRequest = 1;
        frame();
        test::allocations::count = 0;
        test::allocations::counting = true;
        for (int i = 0; i < 3; ++i) frame();
        test::allocations::counting = false;
        EXPECT_EQ(test::allocations::count.load(), 0u);
        EXPECT_EQ(owner.processedFrames.load(), 4u);
    }
}

}  // namespace
}  // namespace vandrel
