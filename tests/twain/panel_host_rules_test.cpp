// The panel host's rules: the stack's layout and scroll bar, header hits,
// scrolling by bar, keys and wheel, the header arrow, the stored expanded
// states and the panel catalogue.
#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "sim/win/fake_journal.h"
#include "sim/win/fake_registry.h"
#include "twain/panels/header_arrow.h"
#include "twain/panels/header_metrics.h"
#include "twain/panels/panel_catalogue.h"
#include "twain/panels/panel_layout.h"
#include "twain/panels/panel_scrolling.h"
#include "twain/panels/panel_shown_states.h"

namespace vandrel::twain {
namespace {

// The header height used throughout, equal to what HeaderMetricsFor gives for a 16 pixel font at
// 96 dpi. It is also the distance of one line when scrolling.
constexpr int H = 20;

struct EntrySpec {
    int height;
    bool visible;
    bool expanded;
};

// Sets only what the layout reads; the keys keep their defaults, and a test that stores states has
// to fill them in itself.
std::vector<PanelEntry> Entries(std::initializer_list<EntrySpec> specs) {
    std::vector<PanelEntry> entries;
    for (const EntrySpec& s : specs) {
        PanelEntry entry;
        entry.height = s.height;
        entry.visible = s.visible;
        entry.expanded = s.expanded;
        entries.push_back(std::move(entry));
    }
    return entries;
}

TEST(PanelHost, MetricsFollowTheFontAndTheScreen) {
    // The margin is 2 pixels at 96 dpi and grows with the screen, so 144 dpi gives 3. The header
    // is the font plus a margin above and below: 16 + 2 * 2 = 20, and 16 + 2 * 3 = 22.
    const HeaderMetrics at96 = HeaderMetricsFor(16, 96);
    EXPECT_EQ(at96.margin, 2);
    EXPECT_EQ(at96.headerHeight, 20);
    EXPECT_EQ(at96.arrowSize, 18);
    EXPECT_EQ(HeaderMetricsFor(16, 144).margin, 3);
    EXPECT_EQ(HeaderMetricsFor(16, 144).headerHeight, 22);
}

TEST(PanelHost, StackPlacesExpandedPanelsUnderTheirHeaders) {
    // camera expanded, a hidden panel, a collapsed one, an expanded one.
    const auto entries =
        Entries({{100, true, true}, {50, false, true}, {70, true, false}, {30, true, true}});
    // A hidden entry adds nothing, not even its header, and a collapsed one adds its header only:
    // the total is 190.
    EXPECT_EQ(StackHeight(entries, H), 20 + 100 + 20 + 20 + 30);
    const auto placed = PlacePanels(entries, H, 0);
    ASSERT_EQ(placed.size(), 3u) << "invisible entries are not placed";
    // The placement names the entry's index in the full list, so the numbers skip the hidden entry
    // 1 and can be used on the list directly.
    EXPECT_EQ(placed[0].entry, 0u);
    EXPECT_TRUE(placed[0].shown);
    // The top is that of the panel's body, one header height below the start of its band.
    EXPECT_EQ(placed[0].top, 20);
    EXPECT_EQ(placed[1].entry, 2u);
    EXPECT_FALSE(placed[1].shown);
    EXPECT_EQ(placed[2].entry, 3u);
    EXPECT_TRUE(placed[2].shown);
    EXPECT_EQ(placed[2].top, 20 + 100 + 20 + 20);
    EXPECT_EQ(PlacePanels(entries, H, 35)[2].top, 160 - 35) << "scrolled up by the position";

    EXPECT_EQ(StackHeight(Entries({{40, false, true}}), H), 0) << "nothing visible";
    EXPECT_TRUE(PlacePanels(Entries({{40, false, true}}), H, 0).empty());
}

TEST(PanelHost, ScrollBarShowsOnlyWhenTheStackDoesNotFit) {
    // The bar's maximum is the stack's last pixel, so 500 gives 499, and the last position is 500
    // - 300 = 200. A kept position needs no update, while a hidden bar is always set back to 0,
    // even when it was there already.
    struct Row {
        const char* what;
        int stack, client, position;
        bool shown;
        int max, page, after;
        bool setPosition;
    } rows[] = {
        {"fits: hidden, back to the top", 300, 300, 40, false, 0, 0, 0, true},
        {"empty stack", 0, 300, 0, false, 0, 0, 0, true},
        {"too tall, position kept", 500, 300, 40, true, 499, 300, 40, false},
        {"position at the last page", 500, 300, 200, true, 499, 300, 200, false},
        {"a shorter stack pulls the position back", 400, 300, 200, true, 399, 300, 100, true},
    };
    for (const Row& row : rows) {
        const ScrollBarPlan plan = PlanScrollBar(row.stack, row.client, row.position);
        EXPECT_EQ(plan.shown, row.shown) << row.what;
        EXPECT_EQ(plan.position, row.after) << row.what;
        EXPECT_EQ(plan.setPosition, row.setPosition) << row.what;
        // A hidden bar's maximum and page are not part of the promise, so the zeros in those rows
        // are only fillers.
        if (!row.shown) continue;
        EXPECT_EQ(plan.max, row.max) << row.what;
        EXPECT_EQ(plan.page, row.page) << row.what;
    }
}

// Three expanded panels make 3 * 220 = 660 pixels, and collapsing one leaves 460. The old position
// of 360 would then show empty space under the stack, so the plan must be made again after each
// change and before the panels are placed.
TEST(PanelHost, CollapsingNearTheBottomBringsThePanelsBackIntoView) {
    auto entries = Entries({{200, true, true}, {200, true, true}, {200, true, true}});
    const int client = 300;
    ScrollBarPlan plan = PlanScrollBar(StackHeight(entries, H), client, 0);
    const int bottom = ScrollTarget(7, 0, plan.position, {plan.max, plan.page}, H);
    EXPECT_EQ(bottom, 660 - 300);
    entries[2].expanded = false;
    plan = PlanScrollBar(StackHeight(entries, H), client, bottom);
    EXPECT_EQ(plan.position, 460 - 300);
    const PanelPlacement last = PlacePanels(entries, H, plan.position).back();
    // Placements give the body's top even for a collapsed panel, so the header starts H above it:
    // 460 - 160 - 20 = 280.
    EXPECT_EQ(last.top - H, 280) << "the last header lies inside the 300 pixels in view";
}

TEST(PanelHost, HeaderHitsFollowTheBandsAndSkipHiddenEntries) {
    const auto entries =
        Entries({{100, true, true}, {50, false, true}, {70, true, false}, {30, true, true}});
    // The visible headers cover 0 to 19, 120 to 139 and 140 to 159, each with its first pixel in
    // and the one after its last out. Scrolling is added to y, so y 20 at position 100 is stack
    // pixel 120. The x must lie within the width, where 179 is the last column.
    struct Row {
        int scroll, x, y;
        std::optional<size_t> hit;
    } rows[] = {
        {0, 5, 0, 0},    {0, 5, 19, 0},     {0, 5, 20, std::nullopt}, {0, 5, 120, 2},
        {0, 5, 139, 2},  {0, 5, 140, 3},    {0, 5, 159, 3},           {0, 5, 170, std::nullopt},
        {100, 5, 20, 2}, {100, 5, -100, 0}, {0, -1, 5, std::nullopt}, {0, 180, 5, std::nullopt},
    };
    for (const Row& row : rows)
        EXPECT_EQ(HitHeader(entries, H, row.scroll, row.x, row.y, 180), row.hit)
            << "scroll " << row.scroll << " at " << row.x << "," << row.y;
    EXPECT_EQ(HitHeader(Entries({{40, false, true}}), H, 0, 5, 5, 180), std::nullopt)
        << "no visible entry: nothing is hit";
}

TEST(PanelHost, ScrollRequestsMoveWithinTheRange) {
    // The last position is the maximum minus the page plus one: 499 - 300 + 1 = 200.
    const ScrollRange range{499, 300};  // last position 200
    // A pixel distance other than 0 overrides the code: 40 pixels move from 100 to 60 although
    // code 1 alone means a line down, so positive distances lead to the top. While the thumb is
    // dragged, the position sits in the high word of the code. Results are held between 0 and 200.
    struct Row {
        const char* what;
        uint32_t code;
        int pixels, current, expected;
    } rows[] = {
        {"line up", 0, 0, 50, 30},
        {"line down", 1, 0, 50, 70},
        {"page up", 2, 0, 250, 0},
        {"page down", 3, 0, 50, 200},
        {"thumb released", 4, 0, 50, 50},
        {"thumb tracking, high word", 5 | (150u << 16), 0, 50, 150},
        {"top", 6, 0, 120, 0},
        {"bottom", 7, 0, 0, 200},
        {"unknown request", 9, 0, 77, 77},
        {"below the top", 0, 0, 5, 0},
        {"pixels toward the top", 1, 40, 100, 60},
        {"pixels toward the bottom", 0, -500, 100, 200},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ScrollTarget(row.code, row.pixels, row.current, range, H), row.expected)
            << row.what;
    // Going to the bottom asks for the largest integer and relies on the clamp to bring it down,
    // which takes place only for a page above one.
    EXPECT_EQ(ScrollTarget(7, 0, 0, {499, 1}, H), INT_MAX) << "a page of one is not clamped";
}

TEST(PanelHost, KeysScrollButLeaveLeftAndRight) {
    // The codes are those that ScrollTarget takes, so page up, key 0x21, gives request 2. No code
    // means that the key is not for scrolling and stays free for the control that has the focus.
    struct Row {
        uint32_t key;
        std::optional<uint32_t> code;
    } rows[] = {{0x21, 2u},           {0x22, 3u},           {0x23, 7u},
                {0x24, 6u},           {0x26, 0u},           {0x28, 1u},
                {0x25, std::nullopt}, {0x27, std::nullopt}, {0x0D, std::nullopt}};
    for (const Row& row : rows) EXPECT_EQ(KeyScrollCode(row.key), row.code) << row.key;
}

TEST(PanelHost, WheelMovesLinesOfHeadersOrOnePagePerNotch) {
    // The distance is delta * lines * H / 120, so one notch with 3 lines gives 60 pixels. A line
    // setting of -1 uses the view's height of 300 instead. A delta of 30 with 3 lines is under one
    // whole line and yields nothing instead of a 15 pixel step.
    struct Row {
        const char* what;
        int delta, lines;
        std::optional<int> pixels;
    } rows[] = {
        {"a notch forward, 3 lines", 120, 3, 60},
        {"two notches back", -240, 3, -120},
        {"page scrolling: one page a notch", 120, -1, 300},
        {"page scrolling backward", -120, -1, -300},
        {"no turn", 0, 3, std::nullopt},
        {"no lines", 120, 0, std::nullopt},
        {"a turn under one line", 30, 3, std::nullopt},
    };
    for (const Row& row : rows)
        EXPECT_EQ(WheelScrollPixels(row.delta, row.lines, H, 300), row.pixels) << row.what;
    // The code of 0 plays no part since the distance is not 0: 450 - 300 = 150, well inside the
    // last position of 700.
    EXPECT_EQ(ScrollTarget(0, *WheelScrollPixels(120, -1, H, 300), 450, {999, 300}, H), 150)
        << "a page notch moves one page";
}

TEST(PanelHost, ArrowPointsUpWhenExpandedAndDownWhenCollapsed) {
    const HeaderBand inner{2, 180, 18};  // A = 18: x0 = 180 - 9 - 4, x1 = 176, t = 6
    using P = HeaderPoint;
    // Each triangle is two base points and a tip. The tip's x is the middle of 167 and 176, cut
    // down to 171, and the two arrows mirror each other about y 10: 12 and 6 against 8 and 14.
    EXPECT_EQ(HeaderArrow(inner, 18, true), (std::array<P, 3>{P{167, 12}, P{176, 12}, P{171, 6}}));
    EXPECT_EQ(HeaderArrow(inner, 18, false), (std::array<P, 3>{P{167, 8}, P{176, 8}, P{171, 14}}));
}

class ShownStates : public ::testing::Test {
  protected:
    const win::WideString kKey = VWTEXT("Software\\Vandrel\\twain");
    winsim::FakeJournal journal;
    // Built on the journal, so the journal has to be declared above it; members are constructed in
    // that order.
    winsim::FakeRegistry registry{journal};
};

TEST_F(ShownStates, FirstAndCameraPanelsStartExpandedOthersAsStored) {
    // Stored as collapsed on purpose: the camera panel still has to start expanded.
    registry.PutDword(win::RegRoot::kCurrentUser, kKey, VWTEXT("IDD_CAMERASHOW"), 0);
    registry.PutDword(win::RegRoot::kCurrentUser, kKey, VWTEXT("IDD_COLORSHOW"), 1);
    EXPECT_EQ(ShownValueName(kKeyColor), VWTEXT("IDD_COLORSHOW"));
    EXPECT_TRUE(InitialExpanded(registry, kKeyCamera, false, true)) << "never read";
    EXPECT_TRUE(InitialExpanded(registry, kKeyFlip, true, false)) << "the first entry";
    EXPECT_TRUE(InitialExpanded(registry, kKeyColor, false, false));
    EXPECT_FALSE(InitialExpanded(registry, kKeyFlip, false, false)) << "none stored: collapsed";
    const win::WideString longKey(200, u'K');
    // The name is cut to 127 characters, while 200 of key plus SHOW would need 204. Keys that
    // differ only beyond that length would share one stored state.
    EXPECT_EQ(ShownValueName(reinterpret_cast<const win::WCHAR*>(longKey.c_str())).size(), 127u);
}

TEST_F(ShownStates, SavingSkipsTheCameraPanelAndHiddenEntries) {
    auto entries =
        Entries({{100, true, false}, {50, true, true}, {70, false, true}, {30, true, false}});
    entries[0].key = kKeyCamera;
    entries[1].key = kKeyColor;
    entries[2].key = kKeyHeat;
    entries[3].key = kKeyFlip;
    // The hidden entry is expanded while its stored state is 0, so a save that did not skip it
    // would turn this into 1.
    registry.PutDword(win::RegRoot::kCurrentUser, kKey, VWTEXT("IDD_HEATSHOW"), 0);
    SaveShownStates(registry, entries);
    // Returns no value when none is stored, which keeps a skipped panel apart from one saved as
    // collapsed. The first byte of the little-endian number is enough for 0 and 1.
    const auto value = [&](const char16_t* name) {
        const auto v = registry.Get(win::RegRoot::kCurrentUser, kKey,
                                    reinterpret_cast<const win::WCHAR*>(name));
        return v ? std::optional<win::BYTE>(v->data.at(0)) : std::nullopt;
    };
    EXPECT_EQ(value(u"IDD_CAMERASHOW"), std::nullopt);
    EXPECT_EQ(value(u"IDD_COLORSHOW"), 1);
    EXPECT_EQ(value(u"IDD_HEATSHOW"), 0) << "hidden: keeps its stored value";
    EXPECT_EQ(value(u"IDD_FLIPSHOW"), 0);
}

// The set compares the texts and FindPanel the pointers, so callers must pass the key constants
// themselves and not a string built from them.
TEST(PanelCatalogue, KeysAreDistinctAndFoundByAddress) {
    std::set<win::WideString> keys;
    for (const PanelDescription& panel : kPanelCatalogue) {
        EXPECT_TRUE(keys.insert(panel.key).second);
        EXPECT_EQ(FindPanel(panel.key), &panel);
    }
    EXPECT_EQ(kPanelCatalogue.front().key, kKeyCamera);
    EXPECT_EQ(kPanelCatalogue.back().key, kKeyGlobal);
    // The Global panel is shown to work without a camera: it takes no device and has no controls
    // list, so code that walks the catalogue has to allow for a null list.
    EXPECT_FALSE(kPanelCatalogue.back().takesDevice);
    EXPECT_EQ(kPanelCatalogue.back().controls, nullptr);
    const win::WideString copy = kKeyCamera;
    EXPECT_EQ(FindPanel(copy.c_str()), nullptr) << "the same text elsewhere is not the key";
}

}  // namespace
}  // namespace vandrel::twain
