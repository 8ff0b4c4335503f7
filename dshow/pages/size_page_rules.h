#pragma once
// The rules of the resolution pages that need no window: each page's
// buttons, which button the dialog's selection gives, and the one-still
// rule of the page with two resolutions and a still column.
#include <cstdint>

namespace vandrel::pages {

enum class SizePageKind { kSize10, kSize20, kSize30, kSize40, kSize22, kSize33, kSize88 };

constexpr int kMaxSizePositions = 8;

struct SizePageLayout {
    int positions;  // resolutions the page shows: button k stands for index k
    int previewButtons[kMaxSizePositions];
    int stillButtons[kMaxSizePositions];  // none on the preview-only pages
    bool hasStills;
};

const SizePageLayout& SizeLayoutOf(SizePageKind kind);

// The index a column's selection gives: its first selected button, or
// `current` when none is selected.
uint32_t SelectedIndex(const bool* selected, int count, uint32_t current);

// The still buttons of the two-resolution page that the one-still rule
// governs: the first (resolution 0) and the second (resolution 1).
struct StillPair {
    bool firstSelected;
    bool secondSelected;
    bool secondEnabled;
};

// At activation, with `stillCount` still resolutions: with one, the second
// still is offered only with the second preview resolution, and then the
// still index becomes 0. Returns whether the second still button is enabled.
bool SecondStillOnActivate(int stillCount, uint32_t previewIndex, uint32_t& stillIndex);

// Preview button `previewIndex` clicked: with one still resolution, the
// first preview resolution moves a selected second still to the first and
// disables it; the second preview resolution enables it.
void OneStillOnPreviewClick(int stillCount, int previewIndex, StillPair& stills);

}  // namespace vandrel::pages
