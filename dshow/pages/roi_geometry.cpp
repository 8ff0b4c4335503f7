/*
 * Turns a camera region into a drawn rectangle, and mouse drags or arrow steps back into camera
 * regions, keeping no state between calls. LayoutImage comes first: its scale and imageRect feed
 * both RegionInPicture and DraggedRegion. HitTest compares a point with the drawn rectangle, and
 * the part it names picks the case in DraggedRegion. Regions stay in the sensor's orientation, so
 * flips are applied on the way to the screen and undone on the way back. Dragged and stepped
 * regions both pass through KeepInside.
 */
#include "dshow/pages/roi_geometry.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace vandrel::pages {

namespace {

// The cast drops the fraction, so 5 at scale 0.5 gives 2.
int Scaled(int value, double scale) {
    return static_cast<int>(value * scale);
}

// Right and bottom are exclusive here: a rectangle 10 .. 20 holds 10 but not 20.
bool Contains(const OrvixcamRect& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

bool Empty(const OrvixcamRect& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

void PutInOrder(OrvixcamRect& r) {
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
}

// One axis of the region kept inside 0 .. extent - 1; a moved region keeps
// its size, a resized one is cut.
void KeepAxisInside(int32_t& low, int32_t& high, int extent, bool move) {
    if (low < 0) {
        // Low is negative, so subtracting it shifts high up by the same distance: -5 .. 20 becomes
        // 0 .. 25.
        if (move) high -= low;
        low = 0;
    }
    if (high >= extent) {
        // Low has to be computed before high is overwritten. With extent 100, a moved 90 .. 110
        // becomes 79 .. 99, still 20 apart; a resized one becomes 90 .. 99.
        if (move) low = extent + low - high - 1;
        high = extent - 1;
    }
}

void KeepInside(OrvixcamRect& r, int width, int height, bool move) {
    KeepAxisInside(r.left, r.right, width, move);
    KeepAxisInside(r.top, r.bottom, height, move);
}

// A point of the area in image pixels, mirrored into the sensor's sense.
OrvixcamRect SpanInImage(const RoiLayout& layout, int x0, int y0, int x1, int y1, Flips flips) {
    const auto toImage = [&](int p, int origin) {
        return static_cast<int>((p - origin) / layout.scale);
    };
    OrvixcamRect r{toImage(x0, layout.imageRect.left), toImage(y0, layout.imageRect.top),
                   toImage(x1, layout.imageRect.left), toImage(y1, layout.imageRect.top)};
    // Ordering comes before mirroring, which swaps the two ends and so keeps them ordered: in a
    // width of 200, 30 .. 50 becomes 150 .. 170.
    PutInOrder(r);
    if (flips.horizontal)
        r = {layout.imageWidth - r.right, r.top, layout.imageWidth - r.left, r.bottom};
    if (flips.vertical)
        r = {r.left, layout.imageHeight - r.bottom, r.right, layout.imageHeight - r.top};
    return r;
}

}  // namespace

RoiLayout LayoutImage(int imageWidth, int imageHeight, int areaWidth, int areaHeight) {
    RoiLayout layout;
    layout.imageWidth = imageWidth;
    layout.imageHeight = imageHeight;
    // An image that fits, or has no size, keeps the scale 1.0. Otherwise the smaller ratio wins so
    // that both sides fit: 2000 × 1000 in 500 × 500 gives 0.25, drawn at 0 .. 500 across and 125
    // .. 375 down.
    if (imageWidth > 0 && imageHeight > 0 && (areaWidth < imageWidth || areaHeight < imageHeight))
        layout.scale = std::min(static_cast<double>(areaWidth) / imageWidth,
                                static_cast<double>(areaHeight) / imageHeight);
    const auto centre = [&](int area, int image, int32_t& low, int32_t& high) {
        low = static_cast<int>((area - image * layout.scale) * 0.5);
        high = static_cast<int>(low + image * layout.scale);
    };
    centre(areaWidth, imageWidth, layout.imageRect.left, layout.imageRect.right);
    centre(areaHeight, imageHeight, layout.imageRect.top, layout.imageRect.bottom);
    return layout;
}

OrvixcamRect RegionInPicture(const RoiLayout& layout, const OrvixcamRect& region, Flips flips) {
    OrvixcamRect r{Scaled(region.left, layout.scale), Scaled(region.top, layout.scale),
                   Scaled(region.right, layout.scale), Scaled(region.bottom, layout.scale)};
    const int width = layout.imageRect.right - layout.imageRect.left;
    const int height = layout.imageRect.bottom - layout.imageRect.top;
    // Mirroring happens in scaled pixels, before the offset of imageRect is added. The braced
    // value is complete before it is assigned, so both ends are computed from the old r. With a
    // drawn width of 500, 100 .. 200 flips to 300 .. 400.
    if (flips.vertical) r = {r.left, height - r.bottom, r.right, height - r.top};
    if (flips.horizontal) r = {width - r.right, r.top, width - r.left, r.bottom};
    return {r.left + layout.imageRect.left, r.top + layout.imageRect.top,
            r.right + layout.imageRect.left, r.bottom + layout.imageRect.top};
}

RoiHitPart HitTest(const OrvixcamRect& picture, const OrvixcamRect& imageRect, int x, int y,
                   int tolerance) {
    // The horizontal edges are tested first, so a press exactly on a corner counts as top or
    // bottom, not as left or right.
    if (x >= picture.left && x <= picture.right) {
        if (std::abs(y - picture.top) <= tolerance) return kHitTop;
        if (std::abs(y - picture.bottom) <= tolerance) return kHitBottom;
    }
    if (y >= picture.top && y <= picture.bottom) {
        if (std::abs(x - picture.left) <= tolerance) return kHitLeft;
        if (std::abs(x - picture.right) <= tolerance) return kHitRight;
    }
    if (Contains(picture, x, y)) return kHitInside;
    if (Contains(imageRect, x, y)) return kHitImage;
    return kHitNothing;
}

std::optional<OrvixcamRect> DraggedRegion(const RoiLayout& layout, const RoiPress& press, int x,
                                          int y, Flips flips) {
    // The point is held to the drawn image, so a drag beyond it acts as one to its border. The
    // inner std::max keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
    x = std::clamp<int>(x, layout.imageRect.left,
                        std::max(layout.imageRect.left, layout.imageRect.right));
    y = std::clamp<int>(y, layout.imageRect.top,
                        std::max(layout.imageRect.top, layout.imageRect.bottom));
    // The offset runs from the press, not from the previous mouse position, so rounding does not
    // add up during a drag. At scale 0.5, 10 display pixels are 20 image pixels.
    const int dx = static_cast<int>((x - press.x) / layout.scale);
    const int dy = static_cast<int>((y - press.y) / layout.scale);
    const OrvixcamRect& at = press.region;
    OrvixcamRect r = at;
    switch (press.part) {
        case kHitTop:
            // Under a vertical flip the edge drawn on top is the region's bottom. With height 100
            // and scale 1, 20 .. 40 is drawn at 60 .. 80; pulling the top down by 5 sets bottom to
            // 35, drawn at 65.
            if (flips.vertical)
                r.bottom = at.bottom - dy;
            else
                r.top = at.top + dy;
            break;
        case kHitBottom:
            if (flips.vertical)
                r.top = at.top - dy;
            else
                r.bottom = at.bottom + dy;
            break;
        case kHitRight:
            if (flips.horizontal)
                r.left = at.left - dx;
            else
                r.right = at.right + dx;
            break;
        case kHitLeft:
            if (flips.horizontal)
                r.right = at.right - dx;
            else
                r.left = at.left + dx;
            break;
        case kHitInside: {
            const int mx = flips.horizontal ? -dx : dx, my = flips.vertical ? -dy : dy;
            r = {at.left + mx, at.top + my, at.right + mx, at.bottom + my};
            break;
        }
        case kHitImage:
            if (x == press.x && y == press.y) return std::nullopt;
            r = SpanInImage(layout, press.x, press.y, x, y, flips);
            break;
        case kHitNothing:
            return std::nullopt;
    }
    // An edge pulled past the opposite one leaves the ends reversed; they are swapped before the
    // limits are applied.
    PutInOrder(r);
    KeepInside(r, layout.imageWidth, layout.imageHeight, press.part == kHitInside);
    if (Empty(r)) return std::nullopt;
    return r;
}

OrvixcamRect SteppedRegion(const OrvixcamRect& region, int stepX, int stepY, Flips flips,
                           int imageWidth, int imageHeight) {
    // Steps are given as seen in the picture, so a mirrored axis moves the other way in the
    // sensor.
    if (flips.horizontal) stepX = -stepX;
    if (flips.vertical) stepY = -stepY;
    OrvixcamRect r{region.left + stepX, region.top + stepY, region.right + stepX,
                   region.bottom + stepY};
    KeepInside(r, imageWidth, imageHeight, true);
    return r;
}

}  // namespace vandrel::pages
