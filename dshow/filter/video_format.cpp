/*
 * Checks, reads and builds the raw byte blocks that describe 24-bit RGB video. Fields are copied
 * to and from fixed byte offsets, so the offsets are the layout and must match the platform's
 * structures. A type handed in by a host must pass ValidateVideoType before ReadBitmapFields,
 * which checks neither pointer nor length. Sizes and bit rates are worked out in 64 bits and
 * clamped instead of wrapping.
 */
#include "dshow/filter/video_format.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "dshow/server/filter_guids.h"

namespace vandrel::dshow {
namespace {

constexpr uint32_t kUnitsPerSecond = 10000000;  // 100-ns units
constexpr uint32_t kDefaultFps = 30;

// T decides how many bytes are written, so callers name it explicitly. Copying bytes also avoids
// any need for an aligned block.
template <typename T>
void Put(uint8_t* block, size_t at, T value) {
    std::memcpy(block + at, &value, sizeof value);
}

template <typename T>
T Get(const uint8_t* block, size_t at) {
    T value;
    std::memcpy(&value, block + at, sizeof value);
    return value;
}

// Any format other than the second video info form gets the first form's offset, so the format
// type must be checked beforehand.
size_t BitmapOffset(const VideoTypeView& type) {
    return type.formatType == kFormatVideoInfo2 ? kVideoInfo2BitmapAt : kVideoInfoBitmapAt;
}

uint32_t Saturate32(uint64_t value) {
    return value > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                        : static_cast<uint32_t>(value);
}

int32_t SaturatedLong(uint64_t value) {
    return static_cast<int32_t>(std::min<uint64_t>(value, std::numeric_limits<int32_t>::max()));
}

// Header fields by their place in the 40 bytes.
constexpr size_t kBiSize = 0, kBiWidth = 4, kBiHeight = 8, kBiPlanes = 12, kBiBitCount = 14,
                 kBiCompression = 16, kBiSizeImage = 20;

}  // namespace

// The order matters: the format type fixes where the bitmap header lies, the length check proves
// it is all there, and only then is it read.
HRESULT ValidateVideoType(const VideoTypeView* type) {
    if (!type) return E_POINTER;
    const bool videoInfo =
        type->formatType == kFormatVideoInfo || type->formatType == kFormatVideoInfo2;
    if (type->majorType != kMediaTypeVideo || type->subtype != kMediaSubtypeRgb24 || !videoInfo ||
        !type->fixedSizeSamples)
        return E_INVALIDARG;
    if (!type->format || type->formatBytes < BitmapOffset(*type) + kBitmapHeaderBytes)
        return E_INVALIDARG;
    const BitmapFields bitmap = ReadBitmapFields(*type);
    if (bitmap.compression != 0 || bitmap.bitCount != 24) return E_INVALIDARG;
    return S_OK;
}

BitmapFields ReadBitmapFields(const VideoTypeView& type) {
    const uint8_t* header = type.format + BitmapOffset(type);
    BitmapFields fields;
    fields.width = Get<int32_t>(header, kBiWidth);
    fields.height = Get<int32_t>(header, kBiHeight);
    fields.bitCount = Get<uint16_t>(header, kBiBitCount);
    fields.compression = Get<uint32_t>(header, kBiCompression);
    fields.sizeImage = Get<uint32_t>(header, kBiSizeImage);
    return fields;
}

// Rows are padded to a multiple of 4 bytes: width 5 needs 15 and takes 16. A negative height
// counts by its magnitude, widened first so that even the lowest 32-bit value can be negated.
uint32_t RgbImageBytes(uint32_t width, int32_t height) {
    const uint64_t row = (uint64_t{width} * 3 + 3) & ~uint64_t{3};
    const uint64_t rows = height < 0 ? 0 - static_cast<int64_t>(height) : height;
    return Saturate32(row * rows);
}

// Dividing the limit finds an overflow before the multiplication could wrap; the zero test keeps
// that division valid.
uint32_t SaturatedBitRate(uint64_t imageBytes, uint64_t factor) {
    if (factor != 0 && imageBytes > std::numeric_limits<uint64_t>::max() / factor)
        return std::numeric_limits<uint32_t>::max();
    return Saturate32(imageBytes * factor);
}

// `block` must hold kVideoInfoBytes. For 320 × 240 at 30 the image is 230400 bytes, the rate
// 55296000 bits per second and the frame time 333333 units. Fields not set below, compression
// among them, stay 0.
void FillVideoInfo(uint8_t* block, uint32_t width, uint32_t height, uint32_t fps) {
    if (fps == 0) fps = kDefaultFps;
    std::memset(block, 0, kVideoInfoBytes);
    const uint32_t imageBytes = RgbImageBytes(width, static_cast<int32_t>(height));
    Put<uint32_t>(block, 32, SaturatedBitRate(imageBytes, uint64_t{fps} * 8));  // dwBitRate
    Put<int64_t>(block, 40, kUnitsPerSecond / fps);                             // AvgTimePerFrame
    uint8_t* header = block + kVideoInfoBitmapAt;
    Put<uint32_t>(header, kBiSize, kBitmapHeaderBytes);
    Put<int32_t>(header, kBiWidth, static_cast<int32_t>(width));
    Put<int32_t>(header, kBiHeight, static_cast<int32_t>(height));
    Put<uint16_t>(header, kBiPlanes, 1);
    Put<uint16_t>(header, kBiBitCount, 24);
    Put<uint32_t>(header, kBiSizeImage, imageBytes);
}

void FillStreamCaps(uint8_t* caps, uint32_t width, uint32_t height, uint32_t imageBytes,
                    uint32_t fps) {
    if (fps == 0) fps = kDefaultFps;
    std::memset(caps, 0, kStreamCapsBytes);
    std::memcpy(caps, &kFormatVideoInfo, sizeof kFormatVideoInfo);
    // InputSize, MinCroppingSize, MaxCroppingSize and MinOutputSize; the
    // largest output size stays (0, 0).
    for (size_t at : {20u, 28u, 36u, 60u}) {
        Put<int32_t>(caps, at, static_cast<int32_t>(width));
        Put<int32_t>(caps, at + 4, static_cast<int32_t>(height));
    }
    // The shortest interval belongs to the highest rate, so `fps` sets the minimum, while the
    // maximum is one frame per second.
    Put<int64_t>(caps, 104, kUnitsPerSecond / fps);  // MinFrameInterval
    Put<int64_t>(caps, 112, kUnitsPerSecond);        // MaxFrameInterval
    // MinBitsPerSecond and MaxBitsPerSecond are signed 32-bit fields.
    Put<int32_t>(caps, 120, SaturatedLong(uint64_t{imageBytes} * 8));
    // Clamping at 2147483647 keeps a very large image from showing a negative rate.
    Put<int32_t>(caps, 124, SaturatedLong(uint64_t{imageBytes} * 200));
}

}  // namespace vandrel::dshow
