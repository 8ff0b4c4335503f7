#pragma once
// The white-balance and exposure rectangles over the preview: in image
// coordinates as displayed, edited by moving them or one of their eight
// handles (1 top-left, 2 top middle, 3 top-right, 4 right middle,
// 5 bottom-right, 6 bottom middle, 7 bottom-left, 8 left middle; 0 the whole
// rectangle), and mirrored by the camera's flips on their way to it.
#include <array>

#include "twain/preview/zoom.h"

namespace vandrel::twain {

struct ImageRect {
    double left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const ImageRect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

struct ImageBounds {
    double width = 0;
    double height = 0;
};

struct DraggedRect {
    ImageRect rect;
    int handle = 0;  // the handle now held, mirrored when an edge passed its opposite
};

// Moves the rectangle (handle 0) or a handle by (dx, dy) image pixels, kept
// inside the image and ordered.
DraggedRect DragRectangle(ImageRect rect, int handle, double dx, double dy, ImageBounds image);

// As the camera stores it: mirrored with its flips.
ImageRect MirrorByFlips(ImageRect rect, bool horizontalFlip, bool verticalFlip, ImageBounds image);

struct ScreenPoint {
    int x = 0, y = 0;
};

// Where image points land on the window: zoomed, rounded, shifted by the
// image's start.
struct ScreenMapping {
    Zoom zoom;
    ScreenPoint origin;
    ScreenPoint Map(double x, double y) const;
};

// 1..8 for the first handle square hit (half-size `handleRadius`), 0 inside
// the rectangle, -1 outside.
int HitTestRect(const ImageRect& rect, const ScreenMapping& mapping, int handleRadius,
                ScreenPoint point);

// The cursor of a hit: 0 size-all, 1 and 5 NW-SE, 2 and 6 N-S, 3 and 7 NE-SW,
// 4 and 8 W-E.
enum class HandleCursor {
    kSizeAll,
    kNorthWestSouthEast,
    kNorthSouth,
    kNorthEastSouthWest,
    kWestEast
};
HandleCursor CursorOfHandle(int handle);

}  // namespace vandrel::twain
