#include "control/defect_repair.h"

#include <algorithm>
#include <cstddef>

namespace vandrel {
namespace {

// One pixel of C samples of type T and the steps to its neighbours.
template <typename T, int C>
struct Neighbours {
    ptrdiff_t across;  // to the neighbour `distance` pixels right
    ptrdiff_t down;    // to the neighbour `distance` rows further

    void Mean(T* p) const {
        for (int c = 0; c < C; ++c) {
            const uint32_t sum =
                uint32_t{p[c - across]} + p[c + across] + p[c - down] + p[c + down];
            p[c] = static_cast<T>(sum >> 2);
        }
    }
    void Copy(T* p, ptrdiff_t from) const {
        for (int c = 0; c < C; ++c) p[c] = p[c + from];
    }
    // A pixel at (x, y) of an area w x h that is not `d` inside every edge:
    // the neighbour away from the nearest edge, columns first.
    void Edge(T* p, int32_t x, int32_t y, int32_t w, int32_t h, int32_t d) const {
        if (x < d) {
            if (x + d < w) Copy(p, across);
        } else if (x >= w - d) {
            Copy(p, -across);
        } else if (y < d) {
            if (y + d < h) Copy(p, down);
        } else if (y >= h - d) {
            Copy(p, -down);
        } else {
            Mean(p);
        }
    }
};

// Entries prepared for the whole frame: the interior ones without a test.
template <typename T, int C>
void RepairWhole(uint32_t count, const DefectRecord* entries, const DefectFrame& f, int32_t d) {
    T* data = reinterpret_cast<T*>(f.data);
    const ptrdiff_t pitch = static_cast<ptrdiff_t>(f.width) * C;
    const Neighbours<T, C> n{d * C, d * pitch};
    for (uint32_t i = 0; i < count; ++i) {
        const DefectRecord& e = entries[i];
        if (e.x < 0 || e.y < 0 || e.x >= f.width || e.y >= f.height) continue;
        T* p = data + e.y * pitch + static_cast<ptrdiff_t>(e.x) * C;
        if (e.flag)
            n.Mean(p);
        else
            n.Edge(p, e.x, e.y, f.width, f.height, d);
    }
}

// Entries inside the region (cut to what the frame covers), by the rules
// within its bounds.
template <typename T, int C>
void RepairRegion(uint32_t count, const DefectRecord* entries, const DefectFrame& f, int32_t d) {
    const PlRect& r = *f.region;
    const int32_t left = std::max(r.left, f.left), top = std::max(r.top, f.top);
    const int32_t right = std::min(r.right, f.left + f.width);
    const int32_t bottom = std::min(r.bottom, f.top + f.height);
    if (left >= right || top >= bottom) return;
    const int32_t w = right - left, h = bottom - top;
    T* data = reinterpret_cast<T*>(f.data);
    const ptrdiff_t pitch = static_cast<ptrdiff_t>(f.width) * C;
    const Neighbours<T, C> n{d * C, d * pitch};
    // The lists are sorted by y: start at the region's first row.
    const DefectRecord* end = entries + count;
    const DefectRecord* e = std::lower_bound(
        entries, end, top, [](const DefectRecord& a, int32_t y) { return a.y < y; });
    for (; e != end && e->y < bottom; ++e) {
        if (e->x < left || e->x >= right) continue;
        const int32_t x = e->x - left, y = e->y - top;
        T* p = data + (e->y - f.top) * pitch + static_cast<ptrdiff_t>(e->x - f.left) * C;
        if (x >= d && x < w - d && y >= d && y < h - d)
            n.Mean(p);
        else
            n.Edge(p, x, y, w, h, d);
    }
}

template <typename T, int C>
void Repair(uint32_t count, const DefectRecord* entries, const DefectFrame& f, int32_t d) {
    if (!entries || !f.data || count == 0 || f.width <= 0 || f.height <= 0 || d <= 0) return;
    if (f.region)
        RepairRegion<T, C>(count, entries, f, d);
    else
        RepairWhole<T, C>(count, entries, f, d);
}

}  // namespace

void CorrectDefectsUshort(uint32_t count, const DefectRecord* entries, const DefectFrame& frame,
                          int32_t distance) {
    Repair<uint16_t, 1>(count, entries, frame, distance);
}

void CorrectDefectsByte(uint32_t count, const DefectRecord* entries, const DefectFrame& frame,
                        int32_t distance) {
    Repair<uint8_t, 1>(count, entries, frame, distance);
}

void CorrectDefectsRgb(uint32_t count, const DefectRecord* entries, const DefectFrame& frame) {
    Repair<uint8_t, 3>(count, entries, frame, 1);
}

}  // namespace vandrel
