#pragma once
// The region rectangles of a UVC camera: the mirror of a rectangle for the
// device's flips, and the thousandths of the frame they are stored in.
// Rectangles have inclusive right and bottom pixels (QRect's); a width is
// right - left + 1 and the mirror of column x is W - 1 - x, so mirroring
// twice is the identity.
#include <QRect>
#include <array>

// `rect` mirrored left-right when `horizontal`, top-bottom when `vertical`,
// in a frame of w x h.
QRect scamMirror(const QRect& rect, int w, int h, bool horizontal, bool vertical);

// Left, top, right and bottom in thousandths of the frame's width and
// height, the right and bottom as the edges after the last pixel.
using ScamThousandths = std::array<long long, 4>;
ScamThousandths scamToThousandths(const QRect& rect, int w, int h);
QRect scamFromThousandths(const ScamThousandths& edges, int w, int h);
