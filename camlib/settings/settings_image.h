#pragma once
// The settings image kept in camera memory, little-endian:
//   0  "CFBZ"
//   4  u32 length of the compressed stream
//   8  u32 length of the INI text
//   12 bzip2 stream (block size 9) of the INI text, no terminating zero
// Both lengths must lie in 1..65535 for the image to be read back.
#include <cstdint>
#include <string>
#include <vector>

#include "vandrelcam.h"

namespace vandrel {

constexpr uint32_t kSettingsImageHeaderSize = 12;
constexpr uint32_t kSettingsImageMaxLength = 65535;

struct SettingsImageHeader {
    bool signatureOk = false;
    uint32_t compressedLength = 0;
    uint32_t textLength = 0;

    bool LengthsReadable() const {
        return compressedLength >= 1 && compressedLength <= kSettingsImageMaxLength &&
               textLength >= 1 && textLength <= kSettingsImageMaxLength;
    }
};

SettingsImageHeader ParseSettingsImageHeader(const uint8_t (&bytes)[kSettingsImageHeaderSize]);

// Builds the image of `text`. E_FAIL for an empty text or a failed compression;
// E_OUTOFMEMORY when the text or its compressed stream is too long to be read
// back (such an image would replace a good one and then be refused).
HRESULT EncodeSettingsImage(const std::string& text, std::vector<uint8_t>& image);

// The text of a compressed stream whose header promised `textLength` bytes;
// false when the stream is damaged or yields another length.
bool DecodeSettingsText(const uint8_t* stream, uint32_t streamLength, uint32_t textLength,
                        std::string& text);

}  // namespace vandrel
