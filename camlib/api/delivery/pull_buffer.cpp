#include "api/delivery/pull_buffer.h"

#include <cstring>

#include "api/camera/frame_queues.h"
#include "base/log.h"

namespace vandrel {
namespace {

// How one destination pixel is made from one source pixel.
enum class Form : uint8_t {
    kCopyRows,     // same layout: rows are copied
    kLeading,      // the first `take` bytes of the source pixel
    kLeadingZero,  // as kLeading, the rest of the destination pixel set to 0
    kFanGrey,      // one grey sample of `take` bytes three times
};

struct Conversion {
    uint32_t bits;  // requested bits
    uint32_t rgb;   // output format of the frame
    Form form;
    uint8_t take;  // bytes taken from each source pixel (or the grey sample)
};

// Every pair the copy-out knows; a pair beyond it copies nothing.
constexpr Conversion kConversions[] = {
    {8, kGrey8, Form::kCopyRows, 1},     {8, kRgb24, Form::kLeading, 1},
    {8, kRgb32, Form::kLeading, 1},      {16, kGrey16, Form::kCopyRows, 2},
    {16, kRgb48, Form::kLeading, 2},     {16, kRgb64, Form::kLeading, 2},
    {24, kRgb24, Form::kCopyRows, 3},    {24, kRgb32, Form::kLeading, 3},
    {24, kGrey8, Form::kFanGrey, 1},     {32, kRgb32, Form::kCopyRows, 4},
    {32, kRgb24, Form::kLeadingZero, 3}, {32, kGrey8, Form::kFanGrey, 1},
    {48, kRgb48, Form::kCopyRows, 6},    {48, kRgb64, Form::kLeading, 6},
    {48, kGrey16, Form::kFanGrey, 2},    {64, kRgb64, Form::kCopyRows, 8},
    {64, kRgb48, Form::kLeading, 6},     {64, kGrey16, Form::kFanGrey, 2},
};

const Conversion* FindConversion(uint32_t bits, uint32_t rgb) {
    for (const Conversion& c : kConversions)
        if (c.bits == bits && c.rgb == rgb) return &c;
    return nullptr;
}

bool IsWideFormat(uint32_t rgb) {
    return rgb == kRgb48 || rgb == kGrey16 || rgb == kRgb64;
}

// Rows of `rowBytes` from a source with rows of `sourceRow`; one block copy
// when both row lengths agree.
void CopyRows(const uint8_t* source, uint64_t sourceRow, uint8_t* destination, uint64_t destRow,
              uint64_t rowBytes, uint32_t height) {
    if (sourceRow == destRow) {
        std::memcpy(destination, source, sourceRow * height);
        return;
    }
    for (uint32_t y = 0; y < height; ++y)
        std::memcpy(destination + y * destRow, source + y * sourceRow, rowBytes);
}

void ConvertRow(const uint8_t* source, uint32_t sourcePixel, uint8_t* destination,
                uint32_t destPixel, uint32_t width, const Conversion& c) {
    for (uint32_t x = 0; x < width; ++x) {
        const uint8_t* s = source + uint64_t{x} * sourcePixel;
        uint8_t* d = destination + uint64_t{x} * destPixel;
        switch (c.form) {
            case Form::kFanGrey:
                for (int k = 0; k < 3; ++k) std::memcpy(d + k * c.take, s, c.take);
                break;
            case Form::kLeadingZero:
                std::memcpy(d, s, c.take);
                std::memset(d + c.take, 0, destPixel - c.take);
                break;
            default:
                std::memcpy(d, s, c.take);
                break;
        }
    }
}

// The destination row length for `tight` and `defaultRow`; 0 when the pitch
// is too small.
uint64_t DestinationRow(int32_t rowPitch, uint64_t tight, uint64_t defaultRow) {
    if (rowPitch == 0) return defaultRow;
    if (rowPitch == -1) return tight;
    if (rowPitch < 0 || static_cast<uint64_t>(rowPitch) < tight) return 0;
    return static_cast<uint64_t>(rowPitch);
}

HRESULT PitchTooSmall(int32_t rowPitch) {
    VLOG_ERROR("%s: E_OUTOFMEMORY, rowpitch = %d", "pullbuffer", rowPitch);
    return E_OUTOFMEMORY;
}

HRESULT CopyRaw(const PulledFrame& frame, uint8_t* destination, int32_t rowPitch) {
    const uint64_t tight = uint64_t{frame.width} * frame.rawBytesPerPixel;
    const uint64_t destRow = DestinationRow(rowPitch, tight, tight);
    if (destRow == 0) return PitchTooSmall(rowPitch);
    CopyRows(frame.data, tight, destination, destRow, tight, frame.height);
    return S_OK;
}

}  // namespace

uint32_t RgbOfOutputBits(uint32_t bits) {
    for (uint32_t rgb = 0; rgb < 6; ++rgb)
        if (OutputBitsOfRgb(rgb) == bits) return rgb;
    return kRgb24;
}

HRESULT CheckBits(int32_t bits, uint32_t rgb) {
    switch (bits) {
        case 0:
            if (rgb < 6) return S_OK;
            VLOG_ERROR("%s: E_INVALIDARG, e = %u", "CheckBits", rgb);
            return E_INVALIDARG;
        case 16:
        case 48:
        case 64:
            if (IsWideFormat(rgb)) return S_OK;
            break;
        case 8:
        case 24:
        case 32:
            if (rgb == kRgb24 || rgb == kRgb32 || rgb == kGrey8) return S_OK;
            break;
        default:
            VLOG_ERROR("%s: E_INVALIDARG, bits = %d", "CheckBits", bits);
            return E_INVALIDARG;
    }
    VLOG_ERROR("%s: E_INVALIDARG, e = %u, bits = %d", "CheckBits", rgb, bits);
    return E_INVALIDARG;
}

HRESULT CopyPulledFrame(const PulledFrame& frame, void* destination, int32_t bits,
                        int32_t rowPitch) {
    uint8_t* dest = static_cast<uint8_t*>(destination);
    if (frame.raw) return CopyRaw(frame, dest, rowPitch);

    // Bits 0 asks for the frame as the pipeline made it.
    const uint32_t sourceBits = OutputBitsOfRgb(frame.rgb);
    const uint32_t wanted = bits == 0 ? sourceBits : static_cast<uint32_t>(bits);
    const Conversion* c = FindConversion(wanted, frame.rgb);
    if (!c) return S_OK;

    const uint32_t destPixel = wanted / 8;
    const uint64_t tight = uint64_t{frame.width} * destPixel;
    const uint64_t destRow = DestinationRow(rowPitch, tight, RowBytes(frame.width, wanted));
    if (destRow == 0) return PitchTooSmall(rowPitch);

    const uint64_t sourceRow = RowBytes(frame.width, sourceBits);
    if (c->form == Form::kCopyRows) {
        CopyRows(frame.data, sourceRow, dest, destRow, tight, frame.height);
        return S_OK;
    }
    for (uint32_t y = 0; y < frame.height; ++y)
        ConvertRow(frame.data + y * sourceRow, sourceBits / 8, dest + y * destRow, destPixel,
                   frame.width, *c);
    return S_OK;
}

}  // namespace vandrel
