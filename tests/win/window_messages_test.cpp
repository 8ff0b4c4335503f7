// PostMessageW bound by name: once per process (a missing library or entry
// is not looked for again), the host's values passed on unchanged, and no
// post without the binding.
#include <gtest/gtest.h>

#include <vector>

#include "sim/win/fake_modules.h"
#include "win/window_messages.h"

namespace vandrel::win {
namespace {

struct Posted {
    void* window;
    UINT message;
    uintptr_t wParam;
    intptr_t lParam;
};
std::vector<Posted> g_posted;

BOOL VANDREL_WINAPI FakePostMessage(void* window, UINT message, uintptr_t wParam, intptr_t lParam) {
    if (!window) return 0;  // the window is gone
    g_posted.push_back({window, message, wParam, lParam});
    return 1;
}

TEST(WindowMessages, PostsThroughTheBoundEntry) {
    g_posted.clear();
    winsim::FakeJournal journal;
    winsim::FakeModuleLoader loader(journal);
    loader.AddEntry(VWTEXT("user32.dll"), "PostMessageW",
                    reinterpret_cast<ProcAddress>(&FakePostMessage));
    PostMessageBinding binding(loader);
    ASSERT_TRUE(binding.Bind());
    void* const window = reinterpret_cast<void*>(0x1234);
    EXPECT_TRUE(binding.Post(window, 0x8064, 5, 0));
    EXPECT_FALSE(binding.Post(nullptr, 0x8064, 5, 0));
    ASSERT_EQ(g_posted.size(), 1u);
    EXPECT_EQ(g_posted[0].window, window);
    EXPECT_EQ(g_posted[0].message, 0x8064u);
    EXPECT_EQ(g_posted[0].wParam, 5u);
    EXPECT_EQ(g_posted[0].lParam, 0);
}

TEST(WindowMessages, AFailedBindingIsNotTriedAgain) {
    g_posted.clear();
    winsim::FakeJournal journal;
    winsim::FakeModuleLoader loader(journal);
    PostMessageBinding binding(loader);
    EXPECT_FALSE(binding.Post(reinterpret_cast<void*>(1), 1, 1, 0));
    loader.AddEntry(VWTEXT("user32.dll"), "PostMessageW",
                    reinterpret_cast<ProcAddress>(&FakePostMessage));
    EXPECT_FALSE(binding.Bind()) << "bound once per process, or never";
    EXPECT_TRUE(g_posted.empty());
}

}  // namespace
}  // namespace vandrel::win
