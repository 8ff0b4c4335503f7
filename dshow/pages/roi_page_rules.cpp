/*
 * Connects the region geometry to the camera for a page that shows and edits the white-balance
 * rectangle. LayOut has to run first, since hits, drags and arrow steps all use layout_. Press
 * then records the part hit and the region at that moment, and each DragTo computes a new region
 * from that record. Flips and the current region are read from the camera when needed, not cached.
 */
#include "dshow/pages/roi_page_rules.h"

namespace vandrel::pages {

void RoiPageRules::LayOut(int areaWidth, int areaHeight) {
    uint32_t width = 0, height = 0;
    // If the call fails, both sides are reset, so a half-filled size is not used.
    if (camera_.get_Size(&width, &height) < 0) width = height = 0;
    layout_ = LayoutImage(static_cast<int>(width), static_cast<int>(height), areaWidth, areaHeight);
}

void RoiPageRules::Activate() {
    camera_.put_AEAuxRectBlink(1);
}

void RoiPageRules::Deactivate() {
    camera_.put_AEAuxRectBlink(0);
}

Flips RoiPageRules::ReadFlips() {
    int32_t horizontal = 0, vertical = 0;
    if (camera_.get_HFlip(&horizontal) < 0) horizontal = 0;
    if (camera_.get_VFlip(&vertical) < 0) vertical = 0;
    return {horizontal != 0, vertical != 0};
}

std::optional<OrvixcamRect> RoiPageRules::PictureRegion() {
    OrvixcamRect region{};
    if (camera_.get_WBRect(&region) < 0) return std::nullopt;
    return RegionInPicture(layout_, region, ReadFlips());
}

RoiHitPart RoiPageRules::HitAt(int x, int y, int tolerance) {
    const OrvixcamRect picture = PictureRegion().value_or(OrvixcamRect{});
    return HitTest(picture, layout_.imageRect, x, y, tolerance);
}

void RoiPageRules::Press(int x, int y, int tolerance) {
    press_.part = HitAt(x, y, tolerance);
    press_.x = x;
    press_.y = y;
    press_.region = {};
    // The starting region stays fixed for the whole drag, although DragTo keeps changing the
    // camera's own; reading it anew would count earlier movement twice.
    if (camera_.get_WBRect(&press_.region) < 0) press_.region = {};
}

bool RoiPageRules::DragTo(int x, int y) {
    const std::optional<OrvixcamRect> region = DraggedRegion(layout_, press_, x, y, ReadFlips());
    if (!region) return false;
    camera_.put_WBRect(&*region);
    return true;
}

bool RoiPageRules::IsArrowKey(unsigned key) {
    // The range test works because the four codes are consecutive, 0x25 to 0x28.
    return key >= kKeyLeft && key <= kKeyDown;
}

bool RoiPageRules::ArrowKey(unsigned key) {
    int stepX = 0, stepY = 0;
    switch (key) {
        case kKeyLeft:
            stepX = -1;
            break;
        case kKeyUp:
            stepY = -1;
            break;
        case kKeyRight:
            stepX = 1;
            break;
        case kKeyDown:
            stepY = 1;
            break;
        default:
            return false;
    }
    OrvixcamRect region{};
    if (camera_.get_WBRect(&region) < 0) return false;
    const OrvixcamRect stepped =
        SteppedRegion(region, stepX, stepY, ReadFlips(), layout_.imageWidth, layout_.imageHeight);
    camera_.put_WBRect(&stepped);
    return true;
}

}  // namespace vandrel::pages
