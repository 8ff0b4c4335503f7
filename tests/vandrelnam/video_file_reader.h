#pragma once
// The tests' own readers of the two video files the writer makes: SER read
// field by field (its bytes as stored, in the order its colour id names), MP4
// through libavformat and libavcodec to packed RGB.
#include <cstdint>
#include <string>
#include <vector>

namespace vntest {

struct VideoFile {
    bool ok = false;
    int width = 0;
    int height = 0;
    int colour = 0;  // SER colour id
    int depth = 0;   // SER bits per plane
    int32_t headerFrames = 0;
    std::vector<std::vector<uint8_t>> frames;  // packed rows, three bytes a pixel
    std::vector<int64_t> stamps;               // SER: 100 ns ticks; MP4: milliseconds
};

VideoFile ReadSer(const std::string& path);
VideoFile ReadMp4(const std::string& path);

// A 24-bit frame, rows padded to 4, whose every pixel names its frame n.
std::vector<uint8_t> NumberedFrame(int width, int height, int n);
// The frame without its row padding.
std::vector<uint8_t> Packed(const std::vector<uint8_t>& frame, int width, int height);
size_t PaddedRow(int width);

}  // namespace vntest
