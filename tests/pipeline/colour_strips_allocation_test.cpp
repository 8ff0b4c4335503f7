// Counts this program's allocations while colour frames run their demosaic
// and shift in the strips: after the first frame (which sizes the band
// buffers, the homogeneity method's working images and its row marks) the
// frames allocate nothing, on one thread and on eight.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <vector>

#include "control/process_frame.h"
#include "isp/demosaic/demosaic_dispatch.h"
#include "isp/output/output_format.h"
#include "pipeline/pl_new.h"
#include "pipeline_fixture.h"
#include "support/counting_new.h"

namespace vandrel {
namespace {

TEST(ColourStripsAllocation, NoneAfterTheFirstFrame) {
    for (uint8_t method :
         {uint8_t{kDemosaicBasic}, uint8_t{kDemosaicEdge}, uint8_t{kDemosaicHomogeneity}}) {
        for (uint32_t output : {kOutputRgb24, kOutputRgb48}) {
            for (uint32_t workers : {0u, 7u}) {
                SCOPED_TRACE(testing::Message() << "method " << int{method} << " output " << output
                                                << " workers " << workers);
                test::FakeOwner owner(test::ColourModel());
                owner.cpus = workers ? 8 : 1;
                owner.workerThreads = workers;
                owner.outputFormat = output;
                PlbNew(owner, nullptr);
                PlPipeline& p = *owner.Live();
                p.settings.VideoDemosaic = method;
                PL_Start(owner, &p);
                ASSERT_EQ(p.workerCount, workers);
                std::vector<uint8_t> frame(640 * 480 * 2);
                for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i * 7);
                std::vector<uint8_t> out(640 * 480 * 6);
                auto run = [&] {
                    p.histoRequest = 1;
                    PlbProcessFrame(owner, frame.data(), kFormatRaw12, out.data(), nullptr, nullptr,
                                    1, 0);
                };
                run();
                test::allocations::count = 0;
                test::allocations::counting = true;
                for (int i = 0; i < 3; ++i) run();
                test::allocations::counting = false;
                EXPECT_EQ(test::allocations::count.load(), 0u);
            }
        }
    }
}

}  // namespace
}  // namespace vandrel
