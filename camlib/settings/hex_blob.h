#pragma once
// Byte strings kept in the settings tree as hexadecimal text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vandrel {

class Implcfg;

// "x" followed by two lowercase digits per byte, high nibble first; no data
// stores "x" alone. Nothing without a tree.
void PutHexBlob(Implcfg& cfg, const char* key, const void* data, size_t length);
std::string HexBlobText(const void* data, size_t length);

// The bytes of a stored blob: a value starting with "x" of odd length is
// decoded after the "x", a value of even length not starting with "x" whole;
// anything else, or a character that is not a hexadecimal digit, gives none.
std::vector<uint8_t> DecodeHexBlob(const std::string& text);
// The tree's blob; with a registry store, the registry's when the tree has
// none (then kept in the tree).
std::vector<uint8_t> GetHexBlob(const Implcfg& cfg, const char* key);

}  // namespace vandrel
