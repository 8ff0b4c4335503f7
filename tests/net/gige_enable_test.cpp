// The engine start through the C interface and the unload hook, each in a
// child process of its own: the process has one engine, never restarted.
// A start that cannot make its wake-up socket fails, is reported and not
// counted, so the next call starts the engine; later calls answer 1.
// (Exit code 2: no namespace could be made for the failure.)
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include "api/library/library_init.h"
#include "net/gige_engine.h"
#include "tests/net/engine_fixture.h"
#include "tests/net/private_network.h"
#include "vandrelcam.h"

namespace vandrel {
namespace {

void UseLoopback() {
    SetAdapterSourceFactory([] {
        auto source = std::make_unique<nettest::TestAdapters>();
        source->Set({nettest::LoopbackAdapter()});
        return source;
    });
}

// A network namespace of its own whose loopback is down, so the engine's
// wake-up socket cannot be connected; the test's namespace again after.
class LoopbackDown {
  public:
    LoopbackDown() : home_(open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC)) {
        entered_ = home_ >= 0 && unshare(CLONE_NEWNET) == 0;
    }
    ~LoopbackDown() {
        if (entered_) setns(home_, CLONE_NEWNET);
        if (home_ >= 0) close(home_);
    }
    bool entered() const { return entered_; }

  private:
    int home_;
    bool entered_ = false;
};

int FailedStartThenOneEngine() {
    UseLoopback();
    nettest::NotifyCount first, later;
    HRESULT failed = S_OK;
    {
        LoopbackDown down;
        if (!down.entered()) return 2;
        failed = DllGigeEnable(&nettest::NotifyCount::Callback, &later);
    }
    EXPECT_EQ(failed, E_FAIL);
    EXPECT_EQ(GlobalEngine(), nullptr) << "nothing of the failed engine is kept";
    EXPECT_EQ(Vandrelcam_GigeEnable(&nettest::NotifyCount::Callback, &first), S_OK);
    GNet* engine = GlobalEngine();
    EXPECT_NE(engine, nullptr);
    EXPECT_TRUE(engine && engine->running());
    EXPECT_EQ(DllGigeEnable(&nettest::NotifyCount::Callback, &later), S_FALSE);
    EXPECT_EQ(Vandrelcam_GigeEnable(nullptr, nullptr), S_FALSE);
    EXPECT_EQ(GlobalEngine(), engine) << "the first engine stays";
    LibraryUnload();
    EXPECT_FALSE(engine && engine->running()) << "the unload joined its threads";
    EXPECT_EQ(DllGigeEnable(nullptr, nullptr), S_FALSE) << "never started again";
    EXPECT_EQ(later.calls.load(), 0);
    return ::testing::Test::HasFailure() ? 1 : 0;
}

TEST(GigeEnableDeathTest, AFailedStartIsReportedAndNotCounted) {
    REQUIRE_PRIVATE_NETWORK();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(_exit(FailedStartThenOneEngine()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vandrel
