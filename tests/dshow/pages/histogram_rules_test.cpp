// The histogram page's channel list, its level edits' text and its changes
// to the camera's level range.
#include <gtest/gtest.h>

#include "dshow/pages/histogram_channels.h"
#include "dshow/pages/histogram_level_edits.h"
#include "exposure_histogram_camera.h"

namespace vandrel::pages {
namespace {

TEST(HistogramChannels, ListFollowsTheOutput) {
    // Channel 4 is not in the gray list, so it is replaced by 3, the gray channel, behind the
    // single item 0.
    ChannelList gray = ChannelListOf(true, 4);
    ASSERT_EQ(gray.items.size(), 1u);
    EXPECT_STREQ(gray.items[0], L"Gray");
    EXPECT_EQ(gray.selected, 0);
    EXPECT_EQ(gray.channel, 3u);

    // Channels 0 to 2 match their item numbers, while the "RGB" item 3 stands for channel 4.
    // Channel 3 is gray and has no colour item, so it turns into 4.
    const struct {
        unsigned channel;
        int selected;
        unsigned after;
    } colour[] = {{0, 0, 0}, {2, 2, 2}, {3, 3, 4}, {4, 3, 4}};
    for (const auto& c : colour) {
        const ChannelList list = ChannelListOf(false, c.channel);
        ASSERT_EQ(list.items.size(), 4u);
        EXPECT_STREQ(list.items[3], L"RGB");
        EXPECT_EQ(list.selected, c.selected) << c.channel;
        EXPECT_EQ(list.channel, c.after) << c.channel;
    }
}

TEST(HistogramChannels, ItemsChannelsAndMarkers) {
    // An item of -1 means no selection: in colour mode the current channel stays, so 1 remains 1,
    // while gray mode gives 3 whatever the item or channel.
    const struct {
        bool grayMode;
        int item;
        unsigned channel, expected;
    } cases[] = {{false, 0, 4, 0},  {false, 2, 4, 2}, {false, 3, 1, 4},
                 {false, -1, 1, 1}, {true, 0, 4, 3},  {true, -1, 0, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(ChannelOfItem(c.grayMode, c.item, c.channel), c.expected) << c.item;
    EXPECT_TRUE(MarkersUsable(true, 3));  // a monochrome camera's markers move
    EXPECT_FALSE(MarkersUsable(true, 4));
    EXPECT_FALSE(MarkersUsable(false, 3));
    EXPECT_TRUE(MarkersUsable(false, 4));
    EXPECT_EQ(StartChannel(true), 3u);
    EXPECT_EQ(StartChannel(false), 4u);
}

TEST(HistogramLevelEdits, LevelText) {
    // Only plain digits count, so a sign, a leading space or a trailing letter gives no value.
    // Larger numbers are capped at 255, even 99999999999, which would overflow 32 bits if
    // accumulated unchecked.
    const struct {
        const wchar_t* text;
        std::optional<unsigned> value;
    } cases[] = {{L"0", 0u},
                 {L"17", 17u},
                 {L"255", 255u},
                 {L"300", 255u},
                 {L"99999999999", 255u},
                 {L"", std::nullopt},
                 {L"1a", std::nullopt},
                 {L"-1", std::nullopt},
                 {L" 5", std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(ParseLevelText(c.text), c.value) << testing::PrintToString(std::wstring(c.text));
}

// Googletest builds a new fixture for each test, so levels and calls start fresh.
struct LevelEditsTest : ::testing::Test {
    test::ExposureHistogramCamera camera;
    // Writes the fields directly, so preparing levels adds nothing to calls.
    void SetLevels(std::array<uint16_t, 4> low, std::array<uint16_t, 4> high) {
        std::copy(low.begin(), low.end(), camera.levelLow);
        std::copy(high.begin(), high.end(), camera.levelHigh);
    }
};

TEST_F(LevelEditsTest, TypedValuesReachTheCamera) {
    // The largest high of the first three entries is 120. Typing 200 as the low exceeds it, so the
    // pair becomes 120-200 on those three, while entry 3 keeps 40-130.
    SetLevels({10, 20, 30, 40}, {100, 110, 120, 130});
    // "RGB": a left value above the largest high swaps with it.
    EXPECT_TRUE(TypeLevelOnCamera(camera, kChannelRgb, true, 200));
    EXPECT_EQ(camera.calls.back(), "put_LevelRange 120-200 120-200 120-200 40-130");
    // 300 typed in "Right:" arrives as 255.
    EXPECT_TRUE(TypeLevelOnCamera(camera, 3, false, 300));
    EXPECT_EQ(camera.calls.back(), "put_LevelRange 120-200 120-200 120-200 40-255");
    // The same value again changes nothing: no repaint.
    EXPECT_FALSE(TypeLevelOnCamera(camera, 3, false, 255));
}

TEST_F(LevelEditsTest, ChannelChoiceDropsDefaultsAndFailingReads) {
    SetLevels({10, 20, 30, 40}, {100, 110, 120, 130});
    ChooseChannel(camera, 1);
    EXPECT_TRUE(camera.calls.empty());  // a single channel writes nothing
    ChooseChannel(camera, kChannelRgb);
    // Choosing "RGB" merges the first three entries into their lowest low, 10, and highest high,
    // 120; entry 3 is left alone.
    EXPECT_EQ(camera.calls.back(), "put_LevelRange 10-120 10-120 10-120 40-130");

    DropMarkerOnCamera(camera, 3, false, 40);  // onto the low marker: widened
    EXPECT_EQ(camera.calls.back(), "put_LevelRange 10-120 10-120 10-120 39-41");

    DefaultLevelsOnCamera(camera);
    EXPECT_EQ(camera.calls.back(), "put_LevelRange 0-255 0-255 0-255 0-255");

    // Without an answer the edits start from 0..255 on every entry.
    SetLevels({10, 20, 30, 40}, {100, 110, 120, 130});
    camera.failGetters = true;
    EXPECT_FALSE(ReadLevels(camera).read);
    // The failed read replaces the prepared levels with 0..255. Dropping the low marker on 255
    // meets the high one, which cannot go higher, so only the low moves back, giving 254-255.
    DropMarkerOnCamera(camera, 0, true, 255);
    EXPECT_EQ(camera.calls.back(), "put_LevelRange 254-255 0-255 0-255 0-255");
}

}  // namespace
}  // namespace vandrel::pages
