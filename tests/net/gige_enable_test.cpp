// The engine start through the C interface and the unload hook, each in a
// child process of its own: the process has one engine, never restarted.
// A start that cannot make its wake-up socket fails, is reported and not
// counted, so the next call starts the engine; later calls answer 1.
#include <gtest/gtest.h>
#include <sys/resource.h>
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

// Every descriptor taken: the next socket() fails.
rlim_t NoMoreDescriptors() {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    const rlim_t saved = limit.rlim_cur;
    const int next = dup(0);
    close(next);
    limit.rlim_cur = static_cast<rlim_t>(next);
    setrlimit(RLIMIT_NOFILE, &limit);
    return saved;
}

void RestoreDescriptors(rlim_t saved) {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = saved;
    setrlimit(RLIMIT_NOFILE, &limit);
}

int FailedStartThenOneEngine() {
    UseLoopback();
    nettest::NotifyCount first, later;
    const rlim_t saved = NoMoreDescriptors();
    const HRESULT failed = DllGigeEnable(&nettest::NotifyCount::Callback, &later);
    RestoreDescriptors(saved);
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
