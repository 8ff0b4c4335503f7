#pragma once
// A network camera's self-description as its discovery reply carries it, and
// the reading of that reply.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vandrel {

struct FrameInfoEntry {
    uint16_t kind = 0;
    int16_t offset = 0;
};

struct ResEntry {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t word2 = 0;
    uint32_t factorA = 0;
    uint32_t factorB = 0;
    uint32_t lineTime8 = 0;
    uint32_t lineTimeHigh = 0;
    uint32_t vtotal = 0;
    uint32_t htotal = 0;
    std::vector<uint32_t> divList;
};

struct ParaEntry {
    int32_t id = 0;
    int32_t min = 0;
    int32_t max = 0;
    int32_t def = 0;
};

struct GDesc {
    // Identity texts.
    uint8_t type = 0;
    std::string key, sn, name, pdate;
    // Hardware, formats and ports.
    std::array<uint8_t, 6> mac{};
    uint8_t idByte = 0;
    std::string addr2, addr3;
    uint64_t flags = 0;
    uint32_t flags2 = 0;
    float xpixsz = 0, ypixsz = 0;
    uint8_t ioctrol = 0, bayer = 0, hsizeCode = 0, defres = 0, deffmt = 0;
    std::array<uint16_t, 3> defGains{};
    std::array<double, 9> defMatrix{};
    uint16_t port = 0, streamPort = 0;
    std::vector<uint32_t> flashLens;
    // Memory and versions.
    uint32_t flashBlock = 0, eepromSize = 0;
    std::string model, oem, fwver, hwver, fpgaver;
    // Region steps and image-processor offsets.
    std::array<uint16_t, 4> roifactor{};
    std::array<uint16_t, 2> roimin{};
    std::vector<uint16_t> ispoffset;
    // Timing, frame information, resolutions and parameters.
    uint32_t vminmargin = 0, sensorclock = 0, vminmax = 0;
    uint32_t aux0 = 0, aux1 = 0, aux2 = 0;
    uint32_t extrabytes = 0, word268 = 0;
    double tsclock = 0;
    std::vector<FrameInfoEntry> frameinfo;
    std::vector<ResEntry> res;
    std::vector<ParaEntry> paras;
    std::array<uint8_t, 2> magic{};
    // Not carried by the reply.
    std::string ip;                // the sender's address
    std::vector<uint8_t> fmtList;  // further accepted default formats; stays empty
};

// Model flag bits that discovery itself tests.
namespace descflag {
constexpr uint64_t kSensorKinds = 0x7;
constexpr uint64_t kMono = 0x10;
constexpr uint64_t kLongIspOffsets = 0x20;
constexpr uint64_t kIspOffsets = 0x40000;
constexpr uint64_t kTriggerSoftware = 0x80000;
constexpr uint64_t kTriggerExternal = 0x100000;
constexpr uint64_t kTriggerSingle = 0x200000;
constexpr uint64_t kCg = 0x4000000;
constexpr uint64_t kCgHdr = 0x800000000;
constexpr uint64_t kPreciseFrameRate = 0x4000000000;
constexpr uint64_t kNetworkClass = 0x1E00000000000;  // bits 45 to 48
constexpr uint64_t kNetworkClassOne = 0x200000000000;
constexpr uint64_t kRaw12Pack = uint64_t{1} << 53;
constexpr uint64_t kVemrak = uint64_t{1} << 56;
}  // namespace descflag

// Parameter ids discovery knows.
namespace descpara {
constexpr int32_t kExpoTime = 11;
constexpr int32_t kExpoGain = 12;
constexpr int32_t kSpeed = 15;
constexpr int32_t kAePercent = 24;
constexpr int32_t kHeat = 32;
constexpr int32_t kHdrK = 54;
constexpr int32_t kHdrB = 55;
constexpr int32_t kHdrThreshold = 56;
constexpr int32_t kOverclock = 63;
constexpr int32_t kFan = 0x101C;
}  // namespace descpara

// Bytes of a frame-information kind (0 for unknown kinds).
uint32_t FrameInfoSize(uint16_t kind);

// Reads the identity texts and the MAC only (what a known camera's reply is looked at
// for); false when the body is too short for them.
bool UnpackIdentity(const uint8_t* body, size_t length, GDesc& out);
// Reads the whole body; false when it is not a full description or a field
// lies outside it. Logs nothing.
bool UnpackBody(const uint8_t* body, size_t length, GDesc& out);
// ip, then sn from the MAC and key from ip and sn when the reply left them empty.
void FillIdentity(GDesc& desc, const std::string& ip);

// Stream header bytes of the header-size code: 16, 18, or 0 when invalid.
uint32_t HeaderSizeOf(uint8_t hsizeCode);
// The full unpack of a new camera's reply with its checks and its corrections
// that always apply; false (logged) when the reply is refused.
bool gige_unpack(const uint8_t* body, size_t length, const std::string& ip, GDesc& out);

// Index of the first parameter entry with that id, -1 when none.
int FindDescEntry(const GDesc& desc, int32_t id);
std::string MakeDisplayName(const GDesc& desc);
struct RoiRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};
uint32_t MinLineLength(const GDesc& desc, unsigned resolution, bool sixteenBit, const RoiRect& roi);
// Stream payload bytes the adapter's MTU allows with that header size.
uint32_t PayloadSizeFor(int32_t mtu, uint32_t headerSize);

}  // namespace vandrel
