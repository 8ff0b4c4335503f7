#pragma once
// The key stream that scrambles the body of an update file. Scrambling and
// descrambling are the same operation. The six constants of the stream are a
// setting, shared with the tool that writes update files: they hide the
// file's text from a casual look and protect nothing.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace vandrel {

struct ScrambleKey {
    std::array<uint8_t, 6> k{};  // K1 .. K6
};

// The environment variable that, when set, gives the key in place of the
// key file.
constexpr const char* kScrambleKeyVariable = "VANDREL_UPDATE_KEY";
// The key file's name; it lies beside the library.
constexpr const char* kScrambleKeyFileName = "vandrelcam-update.key";

// Twelve hexadecimal digits (K1 first), surrounding white space allowed;
// nothing for any other text.
std::optional<ScrambleKey> ParseScrambleKey(const std::string& text);

// The key of the environment variable when it is set, else the first line of
// `keyFile`; nothing (and a log line) when neither gives a key.
std::optional<ScrambleKey> LoadScrambleKey(const std::string& keyFile);

// Key byte i of the stream.
uint8_t KeyStreamByte(const ScrambleKey& key, size_t i);

// XORs `length` bytes with the stream from its byte 0.
void Scramble(const ScrambleKey& key, uint8_t* data, size_t length);

}  // namespace vandrel
