#pragma once
// The triangle at a header's right end: up when the panel is expanded, down
// when collapsed, inside the header's inner rectangle (the band less its
// margins).
#include <array>

namespace vandrel::twain {

struct HeaderPoint {
    int x = 0;
    int y = 0;
    bool operator==(const HeaderPoint& o) const { return x == o.x && y == o.y; }
};

struct HeaderBand {
    int top = 0;
    int right = 0;
    int bottom = 0;
};

std::array<HeaderPoint, 3> HeaderArrow(HeaderBand inner, int arrowSize, bool expanded);

}  // namespace vandrel::twain
