/*
 * Converts settings text to and from a compressed image with a fixed header. Encoding checks
 * lengths both before and after compression, since either can exceed what the header rules allow.
 * Reading takes two steps: the header is parsed first, then its lengths are given to the decoder
 * along with the stream.
 */
#include "settings/settings_image.h"

#include <cstring>

#include "base/bzip2_buffer.h"

namespace vandrel {
namespace {

constexpr uint8_t kSignature[4] = {'C', 'F', 'B', 'Z'};

// Built from single bytes, so neither the host's byte order nor alignment matters: 10 27 00 00
// gives 10000.
uint32_t ReadLe32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void WriteLe32(uint8_t* p, uint32_t value) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

// Only reports what the bytes say; the caller still has to test signatureOk and LengthsReadable().
SettingsImageHeader ParseSettingsImageHeader(const uint8_t (&bytes)[kSettingsImageHeaderSize]) {
    SettingsImageHeader header;
    header.signatureOk = std::memcmp(bytes, kSignature, sizeof kSignature) == 0;
    header.compressedLength = ReadLe32(bytes + 4);
    header.textLength = ReadLe32(bytes + 8);
    return header;
}

HRESULT EncodeSettingsImage(const std::string& text, std::vector<uint8_t>& image) {
    if (text.empty()) return E_FAIL;
    if (text.size() > kSettingsImageMaxLength) return E_OUTOFMEMORY;
    const auto textLength = static_cast<unsigned>(text.size());
    // Room for text that grows under compression: 65535 bytes give 72088 + 1024 = 73112. This
    // exceeds the readable maximum, hence the second length check below.
    unsigned compressedLength = textLength * 11 / 10 + 1024;
    image.assign(kSettingsImageHeaderSize + compressedLength, 0);
    if (!Bzip2Compress(text.data(), textLength, image.data() + kSettingsImageHeaderSize,
                       compressedLength, 9, 30))
        return E_FAIL;
    if (compressedLength > kSettingsImageMaxLength) return E_OUTOFMEMORY;
    image.resize(kSettingsImageHeaderSize + compressedLength);
    std::memcpy(image.data(), kSignature, sizeof kSignature);
    WriteLe32(image.data() + 4, compressedLength);
    WriteLe32(image.data() + 8, textLength);
    return S_OK;
}

bool DecodeSettingsText(const uint8_t* stream, uint32_t streamLength, uint32_t textLength,
                        std::string& text) {
    // Allocates the promised length unchecked, so the caller limits it beforehand.
    text.assign(textLength, '\0');
    unsigned produced = textLength;
    if (!Bzip2Decompress(stream, streamLength, text.data(), produced) || produced != textLength) {
        text.clear();
        return false;
    }
    return true;
}

}  // namespace vandrel
