#pragma once
// The pins' media types as the bytes the system lays them out in: the
// 88-byte video information block with its 40-byte bitmap header (at byte 48,
// or at byte 72 of the second form), checked and filled here so that the
// fields can be tested on plain byte blocks; and the 128-byte capability
// record of a resolution.
#include <cstddef>
#include <cstdint>

#include "vandrelcam.h"
#include "win/win_types.h"

namespace vandrel::dshow {

constexpr size_t kVideoInfoBytes = 88;
constexpr size_t kBitmapHeaderBytes = 40;
constexpr size_t kVideoInfoBitmapAt = 48;
constexpr size_t kVideoInfo2BitmapAt = 72;
constexpr size_t kStreamCapsBytes = 128;

// FORMAT_VideoInfo, FORMAT_VideoInfo2.
constexpr win::Guid kFormatVideoInfo{
    0x05589F80, 0xC356, 0x11CE, {0xBF, 0x01, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};
constexpr win::Guid kFormatVideoInfo2{
    0xF72A76A0, 0xEB0A, 0x11D0, {0xAC, 0xE4, 0x00, 0x00, 0xC0, 0xCC, 0x16, 0xBA}};

// What a media type carries that the pins look at.
struct VideoTypeView {
    win::Guid majorType;
    win::Guid subtype;
    win::Guid formatType;
    bool fixedSizeSamples;
    const uint8_t* format;  // the format block, or null
    size_t formatBytes;
};

// The bitmap header fields the pins read.
struct BitmapFields {
    int32_t width = 0;
    int32_t height = 0;  // positive: rows bottom-up
    uint16_t bitCount = 0;
    uint32_t compression = 0;
    uint32_t sizeImage = 0;
};

// Video, RGB24, either video information form, fixed-size samples, a block
// that holds the header, uncompressed 24 bits: S_OK, else E_INVALIDARG (null:
// E_POINTER).
HRESULT ValidateVideoType(const VideoTypeView* type);
// The header of a type that passed ValidateVideoType.
BitmapFields ReadBitmapFields(const VideoTypeView& type);

// Rows of width × 3 bytes padded to 4, times the height's magnitude.
uint32_t RgbImageBytes(uint32_t width, int32_t height);
// Bits per second of `imageBytes` frames at `fps`, saturated to 32 bits.
uint32_t SaturatedBitRate(uint64_t imageBytes, uint64_t framesPerSecondTimesBits);

// The video information block of one RGB24 resolution: the bit rate, the
// frame time of `fps` (a 0 fps counts as 30) and the bottom-up header.
void FillVideoInfo(uint8_t* block, uint32_t width, uint32_t height, uint32_t fps);

// The capability record of one resolution: its size as input, cropping and
// smallest output size, frame intervals from 10^7 / fps to one second, and
// the bit rates of 8 and 200 bits per image byte, saturated.
void FillStreamCaps(uint8_t* caps, uint32_t width, uint32_t height, uint32_t imageBytes,
                    uint32_t fps);

}  // namespace vandrel::dshow
