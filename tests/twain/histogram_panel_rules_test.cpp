// The histogram panel's rules: level modes, the channel list, typed levels,
// and the two-buffer hand-over from the pipeline thread.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "twain/panels/histogram_handover.h"
#include "twain/panels/histogram_panel_rules.h"

namespace vandrel::twain {
namespace {

TEST(HistogramPanelRules, LevelModes) {
    // The fourth entry, Continue, is offered only when the flag is set, so an item index of 3 has
    // no place in the shorter list.
    EXPECT_EQ(LevelModeItems(false).size(), 3u);
    ASSERT_EQ(LevelModeItems(true).size(), 4u);
    EXPECT_STREQ(LevelModeItems(true)[3], L"Continue");
    // The flag decides whether the mode counts at all: mode 2 selects Continue and locks the
    // levels with it, but without it gives Manual with the levels open. Mode 1 is the odd case,
    // shown as Manual with the levels locked. An unanswered mode is treated like mode 0.
    struct Case {
        bool v2;
        std::optional<uint16_t> mode;
        int item;
        bool enabled;
    };
    const Case cases[] = {
        {true, uint16_t{0}, kItemManual, true},        {true, uint16_t{2}, kItemContinue, false},
        {true, uint16_t{0xFFFE}, kItemDisable, false}, {true, std::nullopt, kItemManual, true},
        {true, uint16_t{1}, kItemManual, false},       {false, uint16_t{2}, kItemManual, true},
    };
    for (const Case& c : cases) {
        const LevelModeShown shown = LevelModeOf(c.v2, c.mode);
        EXPECT_EQ(shown.item, c.item);
        EXPECT_EQ(shown.levelsEnabled, c.enabled);
    }
    const pages::LevelRange full = FullLevelRange();
    // All four channels are checked, the three colours and gray at index 3.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(full.low[i], 0);
        EXPECT_EQ(full.high[i], 255);
    }
}

TEST(HistogramPanelRules, ChannelList) {
    const ChannelList gray = ChannelListOf(true, 4);
    ASSERT_EQ(gray.items.size(), 1u);
    EXPECT_STREQ(gray.items[0], L"Gray");
    EXPECT_EQ(gray.channel, pages::kChannelGray);
    // The colour list has no Gray entry, so a gray channel carried over from before falls back to
    // RGB, which sits last at index 3. A single colour such as channel 1 stays selected.
    const ChannelList fromGray = ChannelListOf(false, pages::kChannelGray);
    EXPECT_EQ(fromGray.items.size(), 4u);
    EXPECT_EQ(fromGray.channel, pages::kChannelRgb);
    EXPECT_EQ(fromGray.selected, 3);
    EXPECT_EQ(ChannelListOf(false, 1).selected, 1);
    EXPECT_EQ(ChannelOfSelection(false, 3, 0), pages::kChannelRgb);
    EXPECT_EQ(ChannelOfSelection(false, 2, 0), 2u);
    EXPECT_EQ(ChannelOfSelection(false, -1, 1), 1u) << "no selection keeps the channel";
    // On a gray camera entry 0 means the gray channel, not the first colour.
    EXPECT_EQ(ChannelOfSelection(true, 0, 4), pages::kChannelGray);
}

TEST(HistogramPanelRules, TypedLevels) {
    // Numbers are clamped to 0 to 255, so 300 gives 255 and -5 gives 0. Text without a number
    // gives no level at all, which lets a caller tell it apart from a typed 0.
    struct Case {
        const wchar_t* text;
        std::optional<unsigned> level;
    };
    const Case cases[] = {{L"17", 17u},           {L"300", 255u},      {L"-5", 0u},
                          {L"abc", std::nullopt}, {L"", std::nullopt}, {L"255", 255u}};
    for (const Case& c : cases) EXPECT_EQ(TypedLevel(c.text), c.level);
}

TEST(HistogramPanelRules, TheRgbSwapOverAllThreeColours) {
    pages::LevelRange range;
    range.high = {200, 180, 150, 255};
    range.low = {10, 20, 30, 0};
    // The typed low level of 220 lies above the first colour's high of 200, so the two trade
    // places: low becomes 200 and high 220. All three colours then take that pair, and the highs
    // of 180 and 150 are lost.
    pages::TypeLevel(range, pages::kChannelRgb, true, 220);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(range.low[c], 200);
        EXPECT_EQ(range.high[c], 220);
    }
    EXPECT_EQ(range.high[3], 255) << "gray untouched";
}

// The gray channel needs the first argument to be true, whereas RGB is usable without it.
TEST(HistogramPanelRules, MarkersUsable) {
    EXPECT_TRUE(MarkersUsable(true, pages::kChannelGray));
    EXPECT_FALSE(MarkersUsable(false, pages::kChannelGray));
    EXPECT_TRUE(MarkersUsable(false, pages::kChannelRgb));
}

// Each array holds one constant, offset by 0 to 3 from the given value, so any single element
// tells which delivery and which colour it came from.
HistogramSet Filled(float value) {
    HistogramSet set;
    set.luma.fill(value);
    set.red.fill(value + 1);
    set.green.fill(value + 2);
    set.blue.fill(value + 3);
    return set;
}

// Deliver returns the index of the buffer it filled, and that index is what the taking side passes
// to Take. With both buffers waiting, the third set replaces the second, so sets 1 and 3 arrive
// and set 2 is dropped.
TEST(HistogramHandOver, NewestDataWinsInTheSecondBuffer) {
    HistogramHandOver handOver;
    const HistogramSet first = Filled(1), second = Filled(2), third = Filled(3);
    EXPECT_EQ(handOver.Deliver(first.luma.data(), first.red.data(), first.green.data(),
                               first.blue.data()),
              0);
    EXPECT_EQ(handOver.Deliver(second.luma.data(), second.red.data(), second.green.data(),
                               second.blue.data()),
              1);
    EXPECT_EQ(handOver.Deliver(third.luma.data(), third.red.data(), third.green.data(),
                               third.blue.data()),
              1)
        << "buffer 0 still waits: buffer 1 takes the newest";
    HistogramSet taken;
    ASSERT_TRUE(handOver.Take(0, taken));
    EXPECT_EQ(taken.luma[0], 1.0f);
    ASSERT_TRUE(handOver.Take(1, taken));
    EXPECT_EQ(taken.luma[0], 3.0f);
    EXPECT_EQ(taken.blue[255], 6.0f);
    EXPECT_FALSE(handOver.Take(1, taken)) << "an index posted twice gives its data once";
    // There are only buffers 0 and 1; any other index is refused like an empty buffer.
    EXPECT_FALSE(handOver.Take(2, taken));
    EXPECT_FALSE(handOver.Take(-1, taken));
}

// Run under ThreadSanitizer: the pipeline thread delivers while the dialog
// thread takes, and every taken set is whole (one delivery's four arrays).
TEST(HistogramHandOver, StressNeverHandsOverATornSet) {
    HistogramHandOver handOver;
    std::atomic<bool> done{false};
    // Stands in for the message that carries the index to the dialog, with -1 for none. A later
    // delivery may overwrite an index that nobody has read yet.
    std::atomic<int> posted{-1};
    std::thread pipeline([&] {
        HistogramSet set;
        for (int frame = 0; frame < 20000; ++frame) {
            set = Filled(static_cast<float>(frame));
            posted = handOver.Deliver(set.luma.data(), set.red.data(), set.green.data(),
                                      set.blue.data());
        }
        done = true;
    });
    int taken = 0;
    HistogramSet set;
    // The pipeline sets done after its last index, so once done is seen that index is visible too,
    // and the second condition keeps the loop going until it is taken.
    while (!done || posted >= 0) {
        // Reading and clearing have to be one step: with a separate store of -1, an index posted
        // in between would be wiped out.
        const int index = posted.exchange(-1);
        if (index < 0) continue;
        if (!handOver.Take(index, set)) continue;
        ++taken;
        const float frame = set.luma[0];
        // The samples come from both ends and the middle of the arrays, so a copy mixed from two
        // frames shows up. Frame numbers up to 20002 are exact in a float, which makes plain
        // equality valid.
        ASSERT_EQ(set.luma[255], frame);
        ASSERT_EQ(set.red[128], frame + 1);
        ASSERT_EQ(set.green[7], frame + 2);
        ASSERT_EQ(set.blue[255], frame + 3);
    }
    pipeline.join();
    // An overwritten index leaves its buffer full with nobody told, so both are emptied here.
    // After the join no delivery can run alongside.
    for (int index = 0; index < 2; ++index)
        if (handOver.Take(index, set)) ++taken;
    EXPECT_GT(taken, 0);
}

}  // namespace
}  // namespace vandrel::twain
