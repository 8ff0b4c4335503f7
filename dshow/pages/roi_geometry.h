#pragma once
// The white-balance region page's geometry: the image area scaled into the
// drawing area, the region (in the camera's sensor orientation) mirrored
// into the picture under the flips, the parts a press can hit, and the
// region a drag or an arrow key makes of it, kept inside the image.
#include <optional>

#include "vandrelcam.h"

namespace vandrel::pages {

struct RoiLayout {
    int imageWidth = 0;
    int imageHeight = 0;
    double scale = 1.0;           // display pixels per image pixel
    OrvixcamRect imageRect = {};  // the whole image, in the area's coordinates
};

struct Flips {
    bool horizontal = false;
    bool vertical = false;
};

enum RoiHitPart : int {
    kHitNothing = 0,
    kHitTop = 1,
    kHitRight = 2,
    kHitBottom = 3,
    kHitLeft = 4,
    kHitInside = 5,
    kHitImage = 6,
};

// The image shrunk (never enlarged) to fit an area of that size, centred.
RoiLayout LayoutImage(int imageWidth, int imageHeight, int areaWidth, int areaHeight);

// The region as drawn: scaled, mirrored under the flips, placed in the image.
OrvixcamRect RegionInPicture(const RoiLayout& layout, const OrvixcamRect& region, Flips flips);

// Edges within `tolerance` first, then inside the region, then the image.
RoiHitPart HitTest(const OrvixcamRect& picture, const OrvixcamRect& imageRect, int x, int y,
                   int tolerance);

struct RoiPress {
    RoiHitPart part = kHitNothing;
    int x = 0;
    int y = 0;
    OrvixcamRect region = {};  // the camera's region at the press
};

// The region a drag from `press` to (x, y) makes; none when nothing changes
// or the result is empty.
std::optional<OrvixcamRect> DraggedRegion(const RoiLayout& layout, const RoiPress& press, int x,
                                          int y, Flips flips);

// The region moved one pixel by an arrow key (steps in the picture's sense).
OrvixcamRect SteppedRegion(const OrvixcamRect& region, int stepX, int stepY, Flips flips,
                           int imageWidth, int imageHeight);

}  // namespace vandrel::pages
