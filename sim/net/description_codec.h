#pragma once
// The simulated camera's self-description: the body of its discovery reply,
// a description that passes every check, and one broken variant per rule.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "net/description.h"

namespace netsim {

using vandrel::GDesc;

// Little-endian writer of a description body, with the raw pieces tests use
// to build malformed bodies.
class BodyWriter {
  public:
    template <typename T>
    void Put(T value) {
        const auto* p = reinterpret_cast<const uint8_t*>(&value);
        bytes_.insert(bytes_.end(), p, p + sizeof(T));
    }
    void Bytes(const void* data, size_t length);
    // {capacity, length, area}; capacity defaults to the text's length.
    void Text(const std::string& text, int capacity = -1);
    // A text field of that capacity marked absent (length 255), area filled
    // with `fill`.
    void AbsentText(uint8_t capacity, uint8_t fill);
    // A list section {u16 length, u8 count, entries}; `sectionLength` -1 means
    // the entries' own length.
    void List(uint8_t count, const std::vector<uint8_t>& entries, int sectionLength = -1);

    std::vector<uint8_t>& bytes() { return bytes_; }

  private:
    std::vector<uint8_t> bytes_;
};

// The body of a full description (type, texts, parts 2 to 5, magic).
std::vector<uint8_t> EncodeBody(const GDesc& desc);
// "X", "W", 0, "B" and the body.
std::vector<uint8_t> EncodeReply(const GDesc& desc);

// A monochrome-free colour camera description that passes every rule: one of
// the sensor bits, RAW8 as default, a 640 x 480 and a 320 x 240 resolution,
// exposure, gain and speed parameters, three flash areas, an EEPROM.
GDesc MinimalDescription(const std::string& model = "SimCam640");

// The minimal description broken so that exactly rule `rule` of the
// camera checks refuses it; rules that only correct (15, 16, 40) get a
// description that needs the correction. Rules 1 to 46.
GDesc BrokenDescription(int rule);
// True for the rules that correct instead of refusing.
bool IsCorrectingRule(int rule);
// Rule 28 (a "vemrak" camera must report the MONO pattern) can never refuse:
// rule 25 demands the monochrome flag, and rule 15 has by then set the
// pattern of every monochrome camera to MONO.
constexpr int kUnreachableRule = 28;

}  // namespace netsim
