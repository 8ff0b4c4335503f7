#include "settings/hex_blob.h"

#include "settings/implcfg.h"

namespace vandrel {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

void PutHexBlob(Implcfg& cfg, const char* key, const void* data, size_t length) {
    if (!cfg.hasTree()) return;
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
    cfg.putText(key, text);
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
    for (size_t i = begin; i < text.size(); i += 2) {
        const int high = HexDigit(text[i]);
        const int low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0) return {};
        bytes.push_back(static_cast<uint8_t>(high << 4 | low));
    }
    return bytes;
}

std::vector<uint8_t> GetHexBlob(const Implcfg& cfg, const char* key) {
    const auto text = cfg.getText(key);
    return text ? DecodeHexBlob(*text) : std::vector<uint8_t>();
}

}  // namespace vandrel
