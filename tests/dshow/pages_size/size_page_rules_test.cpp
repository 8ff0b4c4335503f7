// The resolution pages' rules: each page's buttons, the selection a column
// gives, and the one-still rule of the two-resolution page with stills.
#include <gtest/gtest.h>

#include "dshow/pages/size_page_rules.h"

namespace {

using namespace vandrel::pages;

// Button ids are neither consecutive nor unique across pages: 1038 is the fourth preview on
// kSize40 but the first still on kSize22, and the three stills of kSize33 run from 1038 to 1042.
// An id therefore has to be looked up through the page's layout, not computed from the first one.
TEST(SizePageLayout, GivesEachPageItsPositionsAndButtons) {
    struct Case {
        SizePageKind kind;
        int positions;
        int lastPreview, firstStill, lastStill;  // 0: no still column
    };
    const Case cases[] = {
        {SizePageKind::kSize10, 1, 1034, 0, 0},       {SizePageKind::kSize20, 2, 1035, 0, 0},
        {SizePageKind::kSize30, 3, 1036, 0, 0},       {SizePageKind::kSize40, 4, 1038, 0, 0},
        {SizePageKind::kSize22, 2, 1035, 1038, 1039}, {SizePageKind::kSize33, 3, 1036, 1038, 1042},
        {SizePageKind::kSize88, 8, 1458, 1461, 1468},
    };
    for (const Case& c : cases) {
        const SizePageLayout& layout = SizeLayoutOf(c.kind);
        EXPECT_EQ(layout.positions, c.positions);
        // Checking the last used entry ties the number of positions to the button array.
        EXPECT_EQ(layout.previewButtons[c.positions - 1], c.lastPreview);
        EXPECT_EQ(layout.hasStills, c.firstStill != 0);
        if (!layout.hasStills) continue;
        EXPECT_EQ(layout.stillButtons[0], c.firstStill);
        EXPECT_EQ(layout.stillButtons[c.positions - 1], c.lastStill);
    }
}

// The search stops at the given count, so a selected button beyond it is ignored. With no hit the
// passed index comes back unchanged, even when it lies outside the count, as 7 does with one
// position.
TEST(SizePageSelection, TakesTheFirstSelectedButtonElseKeepsTheIndex) {
    const bool none[3] = {false, false, false};
    const bool second[3] = {false, true, false};
    const bool two[3] = {false, true, true};
    EXPECT_EQ(SelectedIndex(none, 3, 2), 2u);
    EXPECT_EQ(SelectedIndex(second, 3, 0), 1u);
    EXPECT_EQ(SelectedIndex(two, 3, 0), 1u);
    EXPECT_EQ(SelectedIndex(two, 1, 7), 7u) << "only the page's positions count";
}

// The first argument is the number of still resolutions and the second the preview index. The
// result says whether the second still button is enabled; the still index is changed only when one
// still resolution meets the second preview, and then becomes 0.
TEST(OneStillRule, OffersTheSecondStillOnlyWithTheSecondPreview) {
    // At activation.
    uint32_t still = 1;
    EXPECT_FALSE(SecondStillOnActivate(1, 0, still));
    EXPECT_EQ(still, 1u) << "the index stays; only the button is disabled";
    EXPECT_TRUE(SecondStillOnActivate(1, 1, still));
    EXPECT_EQ(still, 0u);
    still = 1;
    EXPECT_TRUE(SecondStillOnActivate(2, 0, still));
    EXPECT_EQ(still, 1u) << "two stills: no rule";

    // Preview clicks with one still resolution.
    StillPair stills{false, true, true};
    // The first preview moves the selection back to the first still before the second is disabled,
    // so no disabled button stays selected. The same pair then goes through the next click, which
    // only enables the button again.
    OneStillOnPreviewClick(1, 0, stills);
    EXPECT_TRUE(stills.firstSelected);
    EXPECT_FALSE(stills.secondSelected);
    EXPECT_FALSE(stills.secondEnabled);
    OneStillOnPreviewClick(1, 1, stills);
    EXPECT_TRUE(stills.secondEnabled);
    EXPECT_TRUE(stills.firstSelected) << "enabling selects nothing";

    // Starts from the state that the rule changed above, so that leaving it alone is visible.
    StillPair untouched{false, true, true};
    OneStillOnPreviewClick(2, 0, untouched);
    EXPECT_TRUE(untouched.secondSelected && untouched.secondEnabled) << "two stills: no rule";
}

}  // namespace
