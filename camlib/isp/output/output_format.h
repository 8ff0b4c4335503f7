#pragma once
// The six output formats of the pipeline and the size of a frame in each.
#include <cstddef>
#include <cstdint>

namespace vandrel {

enum OutputFormat : uint32_t {
    kOutputRgb24 = 0,
    kOutputRgb48 = 1,
    kOutputRgb32 = 2,
    kOutputGrey8 = 3,
    kOutputGrey16 = 4,
    kOutputRgb64 = 5,
};

struct OutputFormatInfo {
    int samples;      // samples per pixel
    int sampleBytes;  // 1 or 2
};

// Codes above 5 are not output formats; they are described as RGB24.
OutputFormatInfo OutputFormatOf(uint32_t code);
inline bool IsSixteenBitOutput(uint32_t code) {
    return OutputFormatOf(code).sampleBytes == 2;
}

// Bytes of a padded frame of width x height; with `quarterTurn` the room a frame
// needs to be turned by 90 or 270 degrees in place (the larger orientation).
size_t OutputFrameBytes(uint32_t width, uint32_t height, int samples, int sampleBytes,
                        bool quarterTurn);

}  // namespace vandrel
