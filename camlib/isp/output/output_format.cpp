/*
 * Maps output format codes to sample layouts and computes padded frame sizes in bytes.
 */
#include "isp/output/output_format.h"

#include <algorithm>

#include "isp/frame_pitch.h"

namespace vandrel {

OutputFormatInfo OutputFormatOf(uint32_t code) {
    switch (code) {
        case kOutputRgb48:
            return {3, 2};
        case kOutputRgb32:
            return {4, 1};
        case kOutputGrey8:
            return {1, 1};
        case kOutputGrey16:
            return {1, 2};
        case kOutputRgb64:
            return {4, 2};
        default:
            // kOutputRgb24 has no case of its own and is answered here.
            return {3, 1};
    }
}

size_t OutputFrameBytes(uint32_t width, uint32_t height, int samples, int sampleBytes,
                        bool quarterTurn) {
    auto frameBytes = [&](size_t w, size_t h) {
        // UshortPitch counts samples, hence the doubling to bytes.
        return (sampleBytes == 1 ? BytePitch(w, samples) : UshortPitch(w, samples) * 2) * h;
    };
    const size_t upright = frameBytes(width, height);
    // Row padding can make the two orientations differ in size.
    return quarterTurn ? std::max(upright, frameBytes(height, width)) : upright;
}

}  // namespace vandrel
