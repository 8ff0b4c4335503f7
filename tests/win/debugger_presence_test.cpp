// The debugger query behind the automatic GIGETIMEOUT mode: asked each time,
// looked up by name only once, and false where the system lacks it.
#include "win/debugger_presence.h"

#include <gtest/gtest.h>

#include "sim/win/fake_modules.h"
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

TEST(DebuggerPresence, AskedEachTimeThroughTheEntryFoundOnce) {
    winsim::FakeJournal journal;
    winsim::FakeModuleLoader modules(journal);
    modules.AddModule(kKernel);
    modules.AddEntry(kKernel, "IsDebuggerPresent",
                     reinterpret_cast<ProcAddress>(&FakeDebuggerPresent));
    DebuggerPresence debugger(modules);
    g_debugger = 1;
    EXPECT_TRUE(debugger.Attached());
    g_debugger = 0;
    EXPECT_FALSE(debugger.Attached());
    // Kept from the first lookup.
    modules.RemoveEntry(kKernel, "IsDebuggerPresent");
    g_debugger = 1;
    EXPECT_TRUE(debugger.Attached());
}

TEST(DebuggerPresence, WithoutTheEntryNoDebuggerIsSeen) {
    winsim::FakeJournal journal;
    winsim::FakeModuleLoader modules(journal);
    modules.AddModule(kKernel);
    DebuggerPresence debugger(modules);
    g_asked = 0;
    EXPECT_FALSE(debugger.Attached());
    modules.AddEntry(kKernel, "IsDebuggerPresent",
                     reinterpret_cast<ProcAddress>(&FakeDebuggerPresent));
    EXPECT_FALSE(debugger.Attached());
    EXPECT_EQ(g_asked, 0);
}

}  // namespace
}  // namespace vandrel::win
