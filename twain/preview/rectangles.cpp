/*
 * Edits, mirrors, maps and hit-tests a rectangle without keeping any state. HitTestRect turns a
 * window point into a handle number, which DragRectangle takes together with a movement in image
 * pixels. DragRectangle returns the handle to pass in the next step, as it changes when edges
 * cross. The handle numbers index the tables here, so the tables, the handle list in HitTestRect
 * and CursorOfHandle must keep the same numbering.
 */
#include "twain/preview/rectangles.h"

#include <algorithm>
#include <utility>

namespace vandrel::twain {
namespace {

// The edges each handle moves.
struct HandleEdges {
    bool left, top, right, bottom;
};
constexpr HandleEdges kEdges[9] = {
    {true, true, true, true},     // 0: the whole rectangle
    {true, true, false, false},   // 1
    {false, true, false, false},  // 2
    {false, true, true, false},   // 3
    {false, false, true, false},  // 4
    {false, false, true, true},   // 5
    {false, false, false, true},  // 6
    {true, false, false, true},   // 7
    {true, false, false, false},  // 8
};
// The handle on the other side once a horizontal (vertical) edge passed.
constexpr int kMirroredAcross[9] = {0, 3, 2, 1, 8, 7, 6, 5, 4};
// Handle 1 dragged below the bottom edge becomes 7; 4 and 8 move no horizontal edge and stay
// themselves.
constexpr int kMirroredUpDown[9] = {0, 7, 6, 5, 4, 3, 2, 1, 8};

double Clamp(double v, double hi) {
    return std::clamp(v, 0.0, hi);
}

ImageRect Moved(ImageRect r, double dx, double dy, ImageBounds image) {
    // Limiting the shift and not the edges keeps the size: with left at 10, a dx of -30 becomes
    // -10. The rectangle must be no larger than the image, since std::clamp needs ordered bounds.
    dx = std::clamp(dx, -r.left, image.width - r.right);
    dy = std::clamp(dy, -r.top, image.height - r.bottom);
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

}  // namespace

DraggedRect DragRectangle(ImageRect r, int handle, double dx, double dy, ImageBounds image) {
    // Any number outside 1..8 moves the whole rectangle, which also keeps the table index in
    // range.
    if (handle <= 0 || handle > 8) return {Moved(r, dx, dy, image), 0};
    const HandleEdges edges = kEdges[handle];
    if (edges.left) r.left = Clamp(r.left + dx, image.width);
    if (edges.right) r.right = Clamp(r.right + dx, image.width);
    if (edges.top) r.top = Clamp(r.top + dy, image.height);
    if (edges.bottom) r.bottom = Clamp(r.bottom + dy, image.height);
    // Left dragged from 20 to 70 past a right edge at 50 gives 50..70, and handle 8 becomes 4, so
    // the next step moves the edge under the pointer.
    if (r.left > r.right) {
        std::swap(r.left, r.right);
        handle = kMirroredAcross[handle];
    }
    // This uses the handle already changed above, so a corner that crosses both ways goes from 1
    // to 3 to 5.
    if (r.top > r.bottom) {
        std::swap(r.top, r.bottom);
        handle = kMirroredUpDown[handle];
    }
    return {r, handle};
}

ImageRect MirrorByFlips(ImageRect r, bool horizontalFlip, bool verticalFlip, ImageBounds image) {
    // The edges trade places to stay ordered: 10..30 in a width of 100 becomes 70..90.
    if (horizontalFlip) r = {image.width - r.right, r.top, image.width - r.left, r.bottom};
    if (verticalFlip) r = {r.left, image.height - r.bottom, r.right, image.height - r.top};
    return r;
}

ScreenPoint ScreenMapping::Map(double x, double y) const {
    const auto axis = [&](double v) {
        // Adding 0.5 before the cut rounds to the nearest pixel: at 50/100, 5 lands on 3.
        return static_cast<int>(zoom.numerator * v / zoom.denominator + 0.5);
    };
    return {axis(x) + origin.x, axis(y) + origin.y};
}

int HitTestRect(const ImageRect& rect, const ScreenMapping& mapping, int radius,
                ScreenPoint point) {
    const ScreenPoint tl = mapping.Map(rect.left, rect.top);
    const ScreenPoint br = mapping.Map(rect.right, rect.bottom);
    const int mx = (tl.x + br.x) / 2, my = (tl.y + br.y) / 2;
    const std::array<ScreenPoint, 8> handles{{{tl.x, tl.y},
                                              {mx, tl.y},
                                              {br.x, tl.y},
                                              {br.x, my},
                                              {br.x, br.y},
                                              {mx, br.y},
                                              {tl.x, br.y},
                                              {tl.x, my}}};
    // Handles come before the interior and in number order, so the lowest number wins where
    // squares overlap on a small rectangle.
    for (size_t i = 0; i < handles.size(); ++i) {
        const ScreenPoint h = handles[i];
        if (point.x >= h.x - radius && point.x < h.x + radius + 1 && point.y >= h.y - radius &&
            point.y < h.y + radius + 1)
            return static_cast<int>(i) + 1;
    }
    if (point.x >= tl.x && point.x < br.x && point.y >= tl.y && point.y < br.y) return 0;
    return -1;
}

HandleCursor CursorOfHandle(int handle) {
    switch (handle) {
        case 1:
        case 5:
            return HandleCursor::kNorthWestSouthEast;
        case 2:
        case 6:
            return HandleCursor::kNorthSouth;
        case 3:
        case 7:
            return HandleCursor::kNorthEastSouthWest;
        case 4:
        case 8:
            return HandleCursor::kWestEast;
        // A miss (-1) ends here as well, with the same cursor as the interior.
        default:
            return HandleCursor::kSizeAll;
    }
}

}  // namespace vandrel::twain
