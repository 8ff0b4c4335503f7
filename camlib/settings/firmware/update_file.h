#pragma once
// The firmware update file: a 16-byte MD5 digest of the rest, then the body,
// scrambled with the key stream. The descrambled body begins with a text
// header (lines of "KEY: tokens", ended by a NUL within the first 1024 bytes)
// that names the camera models, the hardware range, the transports and the
// images, which follow from body offset 1024.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "vandrelcam.h"

namespace vandrel {

constexpr size_t kUpdateDigestBytes = 16;
constexpr size_t kUpdateHeaderArea = 1024;
// A file must be longer than the digest and the header area.
constexpr size_t kUpdateMinFileBytes = kUpdateDigestBytes + kUpdateHeaderArea + 1;
// Larger files are refused before they are read (no image comes near it).
constexpr uint64_t kUpdateMaxFileBytes = 256ull << 20;

struct UpdateImage {
    bool present = false;
    std::array<uint32_t, 4> version{};  // FPGA versions use the first two
    uint32_t offset = 0;                // from body offset 1024
    uint32_t length = 0;
};

struct HardwareVersion {
    uint32_t major = 0, minor = 0;

    bool operator<(const HardwareVersion& o) const {
        return major != o.major ? major < o.major : minor < o.minor;
    }
    bool IsZero() const { return major == 0 && minor == 0; }
};

struct UpdateHeader {
    std::vector<std::string> models;  // every name of every MODEL line, in order
    UpdateImage firmware;
    UpdateImage fpga;
    HardwareVersion hardwareMin, hardwareMax;  // both 0.0: any hardware
    bool gige = false;                         // firmware as one network block
    bool iic = false;                          // firmware over the camera's I2C line
    bool mpfspi = false;                       // FPGA through its SPI programmer
    int items = 0;                             // MODEL, FIRMWARE and FPGA lines
};

// Reads the whole file: 0x80070057 when it cannot be opened or read, is not
// a regular file, is 1040 bytes or shorter or larger than the limit.
HRESULT ReadUpdateFile(const std::string& path, std::vector<uint8_t>& bytes);

// The digest of bytes 16 to the end equals bytes 0 to 15.
bool UpdateDigestMatches(const std::vector<uint8_t>& bytes);

// Parses the descrambled body's header. Every recognised line must keep its
// rule (a malformed one refuses the file), and the file must name at least
// one model and one image that is not empty; images must lie inside the
// body. 0 or 0x80070057.
HRESULT ParseUpdateHeader(const uint8_t* body, size_t bodyLength, UpdateHeader& header);

// A file in memory: the digest, then the body (descrambled once checked).
struct UpdateFile {
    std::vector<uint8_t> bytes;
    UpdateHeader header;

    const uint8_t* Body() const { return bytes.data() + kUpdateDigestBytes; }
    size_t BodyLength() const { return bytes.size() - kUpdateDigestBytes; }
    const uint8_t* ImageData(const UpdateImage& image) const {
        return Body() + kUpdateHeaderArea + image.offset;
    }
};

// The camera's model name as the MODEL lines name it: every space, every
// "(USB2.0)" and every "(USB3.0)" removed.
std::string NormaliseModelName(const std::string& name);

// Whether the file is meant for the camera model `normalisedName`: a listed
// name that equals it, or "*" when the file lists no other name (a file for
// every model says so with "*" alone; a "*" among named models does not widen
// the list).
bool MatchesModel(const UpdateHeader& header, const std::string& normalisedName);

// Parses "major.minor": two decimal numbers, the whole text (a header
// token) or, with `prefixOnly`, at its start (the camera's version text,
// which may go on after them).
bool ParseHardwareVersion(const std::string& text, HardwareVersion& out, bool prefixOnly = false);

}  // namespace vandrel
