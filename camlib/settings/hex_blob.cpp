/*
 * Turns bytes into hexadecimal text for the settings tree and back. The encoder's leading "x"
 * makes its text odd in length, and the decoder uses that mark and the parity to accept or refuse
 * a value.
 */
#include "settings/hex_blob.h"

#include "base/hex_digit.h"
#include "settings/implcfg.h"

namespace vandrel {

// Bytes 0A FF become "x0aff"; a null `data` gives "x" whatever `length` says.
std::string HexBlobText(const void* data, size_t length) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text = "x";
    if (data) {
        text.reserve(1 + 2 * length);
        const auto* bytes = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < length; ++i) {
            text += kDigits[bytes[i] >> 4];
            text += kDigits[bytes[i] & 0x0F];
        }
    }
    return text;
}

void PutHexBlob(Implcfg& cfg, const char* key, const void* data, size_t length) {
    if (!cfg.hasTree()) return;
    cfg.putText(key, HexBlobText(data, length));
}

std::vector<uint8_t> DecodeHexBlob(const std::string& text) {
    size_t begin;
    if (!text.empty() && text[0] == 'x' && text.size() % 2 == 1)
        begin = 1;
    else if (text.size() % 2 == 0 && (text.empty() || text[0] != 'x'))
        begin = 0;
    else
        return {};
    std::vector<uint8_t> bytes;
    bytes.reserve((text.size() - begin) / 2);
    // The parity check above leaves an even count from `begin`, so text[i + 1] stays inside the
    // text.
    for (size_t i = begin; i < text.size(); i += 2) {
        const int high = HexDigitValue(text[i]);
        const int low = HexDigitValue(text[i + 1]);
        if (high < 0 || low < 0) return {};
        bytes.push_back(static_cast<uint8_t>(high << 4 | low));
    }
    return bytes;
}

std::vector<uint8_t> GetHexBlob(const Implcfg& cfg, const char* key) {
    // A tree value that does not decode gives no bytes; the registry is not asked then.
    if (const auto text = cfg.getText(key)) return DecodeHexBlob(*text);
    return cfg.fetchStoredBlob(key).value_or(std::vector<uint8_t>());
}

}  // namespace vandrel
