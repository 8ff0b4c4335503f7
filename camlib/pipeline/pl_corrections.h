#pragma once
// The tables and capture sums of a pipeline's three field corrections: flat
// field (a Q12 gain per sample), dark field (a dark frame subtracted) and
// fixed pattern (a signed offset per sample). Raw and GMCY streams have one
// plane per table, RGB and YUV streams three (red, green, blue). The
// switches (on, capturing, ready) and the mutexes are fields of the pipeline;
// everything here is guarded by the mutex of its kind.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/aligned_buffer.h"
#include "isp/correct/dark_field.h"
#include "isp/correct/fixed_pattern.h"
#include "isp/correct/flat_field.h"

namespace vandrel {

enum class FieldKind : uint8_t { kFlat = 0, kDark = 1, kPattern = 2 };
constexpr FieldKind kFieldKinds[] = {FieldKind::kFlat, FieldKind::kDark, FieldKind::kPattern};

// One plane of width x height samples, 1024-byte aligned and left
// uninitialised when made: whoever allocates it fills every sample.
template <typename T>
struct FieldPlane {
    uint32_t width = 0;
    uint32_t height = 0;
    AlignedBuffer data;

    // False (and the plane empty) when the memory cannot be had.
    bool Allocate(uint32_t w, uint32_t h) {
        data = AllocateAligned(static_cast<size_t>(w) * h * sizeof(T));
        width = data ? w : 0;
        height = data ? h : 0;
        return data != nullptr;
    }
    void Reset() {
        data.reset();
        width = height = 0;
    }
    bool Fits(uint32_t w, uint32_t h) const { return data && width == w && height == h; }
    size_t Samples() const { return static_cast<size_t>(width) * height; }
    T* get() { return reinterpret_cast<T*>(data.get()); }
    const T* get() const { return reinterpret_cast<const T*>(data.get()); }
};

// A one-shot capture: the frames it averages and the per-sample sums.
struct FieldCapture {
    uint8_t frames = 0;   // frames to average, 1 to 255 (0 counts as 1)
    uint8_t counter = 0;  // frames summed so far
    std::vector<uint32_t> sums;
};

struct FlatFieldTables {
    FieldCapture capture;
    FieldPlane<uint32_t> gains;  // one-plane streams
    FlatFieldPlanes planes;      // three-plane streams
};

struct DarkFieldTables {
    // One-plane streams: frame count, counter, sums, the dark frame (samples
    // of the pipeline's type) and the hot pixels found in it. Its
    // captureRunning and dataReady follow the pipeline's switches.
    DarkFieldCapture raw;
    DarkFieldPlanes planes;  // three-plane streams; their sums are raw.sums
};

struct FixedPatternTables {
    FieldCapture capture;
    FieldPlane<int32_t> offsets;  // one-plane streams
    FixedPatternPlanes planes;    // three-plane streams
};

struct PlFieldTables {
    FlatFieldTables flat;
    DarkFieldTables dark;
    FixedPatternTables pattern;
};

}  // namespace vandrel
