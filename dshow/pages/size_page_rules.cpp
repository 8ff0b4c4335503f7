/*
 * Gives the resolution pages their button tables and selection rules, without touching a window.
 * The one-still functions act only when there is exactly one still resolution, and leave other
 * counts alone.
 */
#include "dshow/pages/size_page_rules.h"

namespace vandrel::pages {
namespace {

// The rows stand in the order of SizePageKind, whose value is the index in SizeLayoutOf; a new
// kind needs its row at the same place.
constexpr SizePageLayout kLayouts[] = {
    {1, {1034}, {}, false},
    {2, {1034, 1035}, {}, false},
    {3, {1034, 1035, 1036}, {}, false},
    {4, {1034, 1035, 1036, 1038}, {}, false},
    {2, {1034, 1035}, {1038, 1039}, true},
    {3, {1034, 1035, 1036}, {1038, 1039, 1042}, true},
    {8,
     {1451, 1452, 1453, 1454, 1455, 1456, 1457, 1458},
     {1461, 1462, 1463, 1464, 1465, 1466, 1467, 1468},
     true},
};

}  // namespace

const SizePageLayout& SizeLayoutOf(SizePageKind kind) {
    return kLayouts[static_cast<int>(kind)];
}

uint32_t SelectedIndex(const bool* selected, int count, uint32_t current) {
    for (int k = 0; k < count; ++k)
        if (selected[k]) return static_cast<uint32_t>(k);
    return current;
}

bool SecondStillOnActivate(int stillCount, uint32_t previewIndex, uint32_t& stillIndex) {
    if (stillCount != 1) return true;
    // On this path stillIndex keeps the caller's value.
    if (previewIndex != 1) return false;
    stillIndex = 0;
    return true;
}

void OneStillOnPreviewClick(int stillCount, int previewIndex, StillPair& stills) {
    if (stillCount != 1) return;
    if (previewIndex == 0) {
        // The selection moves first, so the button about to be disabled is not left selected.
        if (stills.secondSelected) {
            stills.secondSelected = false;
            stills.firstSelected = true;
        }
        stills.secondEnabled = false;
    } else if (previewIndex == 1) {
        stills.secondEnabled = true;
    }
}

}  // namespace vandrel::pages
