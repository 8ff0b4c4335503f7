// The Windows library's own exports, called as its hosts call them: push
// mode V4 with the 40-byte frame information, the one-push temperature/tint
// balance under its older name, and the process-mode stubs.
#include <gtest/gtest.h>

#include <atomic>

#include "api/stream_fixture.h"
#include "vandrelcam.h"

namespace vandrel::test {
namespace {

struct V4Log {
    static void Callback(const void* data, const OrvixcamFrameInfoV3* info, int still,
                         void* context) {
        auto* log = static_cast<V4Log*>(context);
        // Still images and calls without data or information are not counted, so the test waits
        // for video frames only.
        if (!data || !info || still) return;
        log->width = info->width;
        log->expotime = info->expotime;
        // Counted last: once the test sees frames reach 2, width and expotime have already been
        // stored by an earlier step of the same callback.
        ++log->frames;
    }
    std::atomic<int> frames{0};
    std::atomic<uint32_t> width{0};
    std::atomic<uint32_t> expotime{0};
};

class WindowsExports : public StreamTest {};

TEST_F(WindowsExports, PushModeV4HandsTheFortyByteInformation) {
    Build();
    // Installed before the start so that the frames carry it. expotime lies beyond the 24 bytes of
    // the V2 record, so receiving 4321 shows that the longer V3 form was handed over.
    camera->pipeline.fillInfo = [](FrameRecord& record) { record.info.expotime = 4321; };
    const HVandrelcam h = HandleOf(camera);
    V4Log log;
    EXPECT_EQ(Vandrelcam_StartPushModeV4(nullptr, &V4Log::Callback, &log, nullptr, nullptr),
              E_INVALIDARG);
    // An event callback does not make up for a missing frame callback: the start is still refused.
    EXPECT_EQ(Vandrelcam_StartPushModeV4(h, nullptr, &log, &EventLog::Callback, &events),
              E_INVALIDARG);
    EXPECT_FALSE(camera->Started());
    ASSERT_EQ(Vandrelcam_StartPushModeV4(h, &V4Log::Callback, &log, &EventLog::Callback, &events),
              S_OK);
    ASSERT_TRUE(WaitFor([&] { return log.frames.load() >= 2; }));
    EXPECT_EQ(log.width.load(), 640u);
    EXPECT_EQ(log.expotime.load(), 4321u);
}

TEST_F(WindowsExports, TempTintInitIsTheOnePushBalance) {
    Build();
    const HVandrelcam h = HandleOf(camera);
    EXPECT_EQ(Vandrelcam_put_TempTintInit(nullptr, nullptr, nullptr), E_INVALIDARG);
    // The expected value comes from calling the camera directly, so the test ties the export to
    // AwbOnce without fixing a particular result code.
    EXPECT_EQ(Vandrelcam_put_TempTintInit(h, nullptr, nullptr), camera->AwbOnce(nullptr, nullptr))
        << "the same answer before the camera runs";
}

TEST_F(WindowsExports, TheProcessModeStubsChangeNothing) {
    Build();
    const HVandrelcam h = HandleOf(camera);
    // Neither 0 nor the 1 written below, so an untouched output can be told from a written one.
    unsigned mode = 7;
    EXPECT_EQ(Vandrelcam_put_ProcessMode(nullptr, 1), E_INVALIDARG);
    EXPECT_EQ(Vandrelcam_get_ProcessMode(nullptr, &mode), E_INVALIDARG);
    EXPECT_EQ(mode, 7u) << "the null-handle rule comes first";
    EXPECT_EQ(Vandrelcam_put_ProcessMode(h, 1), S_OK);
    EXPECT_EQ(Vandrelcam_get_ProcessMode(h, &mode), S_OK);
    // Reads 0 although 1 was put just before: the put reports success but the value is not kept.
    EXPECT_EQ(mode, 0u);
    EXPECT_EQ(Vandrelcam_get_ProcessMode(h, nullptr), S_OK);
}

}  // namespace
}  // namespace vandrel::test
