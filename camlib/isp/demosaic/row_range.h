#pragma once
// A band of image rows (input rows, top-down) that a demosaic step works on,
// so that bands of one frame can be done side by side; the whole frame by
// default.
#include <algorithm>
#include <climits>

namespace vandrel {

struct RowRange {
    int begin = 0;
    int end = INT_MAX;  // one past the last row

    // The first row of the band at or after `low`, and the last at or before
    // `high` (inclusive); First > Last when they share none.
    int First(int low) const { return std::max(begin, low); }
    int Last(int high) const { return std::min(end - 1, high); }
    // The band cut to the frame's rows 0 .. height - 1.
    RowRange Within(int height) const { return {std::max(begin, 0), std::min(end, height)}; }
    bool Empty() const { return begin >= end; }
};

}  // namespace vandrel
