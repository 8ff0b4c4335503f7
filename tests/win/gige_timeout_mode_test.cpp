// The time-out switch of the GIGETIMEOUT modes, with and without a debugger
// holding the process, and the debugger query looked up once by name.
#include "win/gige_timeout_mode.h"

#include <gtest/gtest.h>

#include "sim/win/fake_services.h"
#include "win/utf16.h"

namespace vandrel::win {
namespace {

BOOL g_debugger = 0;
int g_asked = 0;

BOOL VANDREL_WINAPI FakeDebuggerPresent() {
    ++g_asked;
    return g_debugger;
}

const WideString kKernel = WidenUtf8("kernel32.dll");

TEST(GigeTimeoutMode, AutomaticFollowsTheDebuggerAndTheOthersAreFixed) {
    winsim::FakeWinServices fakes;
    fakes.modules.AddModule(kKernel);
    fakes.modules.AddEntry(kKernel, "IsDebuggerPresent",
                           reinterpret_cast<ProcAddress>(&FakeDebuggerPresent));
    DebuggerPresence debugger(fakes.modules);
    struct Case {
        uint32_t mode;
        BOOL attached;
        std::optional<uint32_t> value;
    };
    const Case cases[] = {{0, 1, 1u}, {0, 0, 0u}, {1, 1, 0u},          {1, 0, 0u},
                          {2, 0, 1u}, {2, 1, 1u}, {3, 0, std::nullopt}};
    for (const Case& c : cases) {
        g_debugger = c.attached;
        EXPECT_EQ(GigeTimeoutSwitch(c.mode, debugger), c.value) << c.mode << " " << c.attached;
    }
    // Looked up at first use and kept.
    fakes.modules.RemoveEntry(kKernel, "IsDebuggerPresent");
    g_debugger = 1;
    EXPECT_EQ(GigeTimeoutSwitch(0, debugger), 1u);
}

TEST(GigeTimeoutMode, WithoutTheDebuggerQueryAutomaticIsOff) {
    winsim::FakeWinServices fakes;
    fakes.modules.AddModule(kKernel);
    DebuggerPresence debugger(fakes.modules);
    g_asked = 0;
    EXPECT_EQ(GigeTimeoutSwitch(0, debugger), 0u);
    EXPECT_EQ(g_asked, 0);
}

}  // namespace
}  // namespace vandrel::win
