/*
 * Reads a six-byte key from text and XORs data with a byte stream derived from it. LoadScrambleKey
 * takes the text from the environment or a file and hands it to ParseScrambleKey, which accepts
 * exact hexadecimal text or nothing. Scramble builds one period of the stream with KeyStreamByte
 * and repeats it over the data, so a second call with the same key restores the bytes.
 */
#include "settings/firmware/scramble_key.h"

#include <cctype>
#include <cstdlib>
#include <fstream>

#include "base/log.h"

namespace vandrel {
namespace {

// Serves as a table of 64 byte values for the stream; nothing is encoded with it.
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// The stream repeats after this many bytes (position mod 256 and mod 64).
constexpr size_t kStreamPeriod = 256;
// A key file is one short line; anything longer is not a key.
constexpr std::streamsize kKeyFileMax = 256;

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string Trimmed(const std::string& text) {
    size_t first = 0, last = text.size();
    while (first < last && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) --last;
    return text.substr(first, last - first);
}

}  // namespace

std::optional<ScrambleKey> ParseScrambleKey(const std::string& text) {
    const std::string digits = Trimmed(text);
    ScrambleKey key;
    // The exact length is settled before the loop, so the pair 2 * i, 2 * i + 1 stays inside the
    // text.
    if (digits.size() != 2 * key.k.size()) return std::nullopt;
    for (size_t i = 0; i < key.k.size(); ++i) {
        const int high = HexValue(digits[2 * i]), low = HexValue(digits[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        // The shift binds tighter than the OR: "a7" gives 10 << 4 | 7 = 167.
        key.k[i] = static_cast<uint8_t>(high << 4 | low);
    }
    return key;
}

std::optional<ScrambleKey> LoadScrambleKey(const std::string& keyFile) {
    // An empty variable counts as unset. One with text decides alone: if it does not parse, the
    // result is nothing and the key file is not tried.
    if (const char* value = std::getenv(kScrambleKeyVariable); value && *value) {
        std::optional<ScrambleKey> key = ParseScrambleKey(value);
        if (!key) VLOG_ERROR("%s: %s is not a key", "update", kScrambleKeyVariable);
        return key;
    }
    std::ifstream file(keyFile, std::ios::binary);
    std::string line;
    if (file) {
        line.resize(kKeyFileMax);
        file.read(&line[0], kKeyFileMax);
        // A file shorter than the limit ends the read early, so the count read, not the stream
        // state, gives the text's length.
        line.resize(static_cast<size_t>(file.gcount()));
        // Without a line feed, find gives npos and the whole text stays. A carriage return at the
        // end is trimmed later by ParseScrambleKey.
        line = line.substr(0, line.find('\n'));
    }
    // A file that did not open leaves the line empty, which fails to parse, so both cases end in
    // the same log line.
    std::optional<ScrambleKey> key = ParseScrambleKey(line);
    if (!key) VLOG_ERROR("%s: no key in %s", "update", keyFile.c_str());
    return key;
}

uint8_t KeyStreamByte(const ScrambleKey& key, size_t i) {
    const uint8_t K1 = key.k[0], K2 = key.k[1], K3 = key.k[2], K4 = key.k[3], K5 = key.k[4],
                  K6 = key.k[5];
    const auto n = static_cast<uint8_t>(i % 256);
    const size_t p = i % 64;
    const auto a = static_cast<uint8_t>(kBase64[p]);
    // Walks the table backwards: p = 1 takes entry 63 and p = 63 entry 1. Position 0 has no
    // partner among the 64 entries and uses 0.
    const auto b = static_cast<uint8_t>(p == 0 ? 0 : kBase64[64 - p]);
    const auto e =
        static_cast<uint8_t>((((a & n) | ((n ^ K2) & ~a)) & (n ^ K1)) | ((n ^ K5) & (n | K4)));
    return static_cast<uint8_t>(((b ^ K3 ^ n ^ e) | (n ^ K1)) ^ (n | K6));
}

void Scramble(const ScrambleKey& key, uint8_t* data, size_t length) {
    uint8_t stream[kStreamPeriod];
    // KeyStreamByte depends on i only through i % 256 and i % 64, and 64 divides 256, so one table
    // of 256 bytes covers data of any length.
    for (size_t i = 0; i < kStreamPeriod; ++i) stream[i] = KeyStreamByte(key, i);
    for (size_t i = 0; i < length; ++i) data[i] ^= stream[i % kStreamPeriod];
}

}  // namespace vandrel
