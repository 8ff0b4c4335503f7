#pragma once
// The byte layout of the measurement layer: its GUIDs and sizes, and
// little-endian cursors over its bytes.
#include <QByteArray>
#include <cstdint>
#include <cstring>

namespace layer {

// The maker note starts with this GUID, the layer block with the second.
constexpr unsigned char kMakerNoteGuid[16] = {0x0D, 0x78, 0xF9, 0x54, 0x9A, 0x0A, 0xC0, 0x49,
                                              0x88, 0x88, 0x1F, 0xE8, 0xE5, 0x70, 0x87, 0x4A};
constexpr unsigned char kLayerGuid[16] = {0xE1, 0x02, 0xA1, 0x2E, 0xCF, 0x6B, 0xAE, 0x4F,
                                          0x90, 0xA7, 0x72, 0x08, 0x80, 0x5E, 0xAD, 0xE6};

constexpr int kGuidSize = 16;
// GUID, MD5 digest and the length field before the body.
constexpr int kBlockHead = 36;
// The body's fixed part before the first record.
constexpr int kBodyHead = 156;
constexpr int kRecordHead = 197;
// Where the resolution and the record count lie in the block.
constexpr int kResolutionAt = kBlockHead + 12;
constexpr int kCountAt = kBlockHead + 20;
constexpr int kRecordsAt = kBlockHead + kBodyHead;

// Record kinds.
constexpr int32_t kKindPoint = 0;
constexpr int32_t kKindAngle = 1;
constexpr int32_t kKindLine = 3;
constexpr int32_t kKindPolygon = 6;
constexpr int32_t kKindText = 7;
constexpr int32_t kKindParallel = 8;
constexpr int32_t kKindCircle = 10;
constexpr int32_t kKindArc = 11;
constexpr int32_t kKindAnnulus = 12;
constexpr int32_t kKindTwoCircles = 13;
constexpr int32_t kKindScaleBar = 15;
constexpr int32_t kKindCurve = 16;

// Appends little-endian fields to a byte string.
class Writer {
  public:
    explicit Writer(QByteArray& bytes) : m_bytes(bytes) {}
    void i32(int32_t v) {
        const uint32_t u = static_cast<uint32_t>(v);
        const char b[4] = {char(u & 0xFF), char((u >> 8) & 0xFF), char((u >> 16) & 0xFF),
                           char((u >> 24) & 0xFF)};
        m_bytes.append(b, 4);
    }
    void f64(double v) {
        uint64_t u;
        std::memcpy(&u, &v, 8);
        i32(static_cast<int32_t>(static_cast<uint32_t>(u & 0xFFFFFFFFu)));
        i32(static_cast<int32_t>(static_cast<uint32_t>(u >> 32)));
    }
    void u8(uint8_t v) { m_bytes.append(static_cast<char>(v)); }
    void u16(uint16_t v) {
        u8(static_cast<uint8_t>(v & 0xFF));
        u8(static_cast<uint8_t>(v >> 8));
    }
    void zeros(int n) { m_bytes.append(n, '\0'); }
    void raw(const void* data, int n) { m_bytes.append(static_cast<const char*>(data), n); }

  private:
    QByteArray& m_bytes;
};

// Reads little-endian fields at offsets of a byte range; a read that does
// not lie wholly inside the range fails, leaving `ok` false.
class Reader {
  public:
    Reader(const unsigned char* data, int64_t size) : m_data(data), m_size(data ? size : 0) {}
    int64_t size() const { return m_size; }
    bool fits(int64_t at, int64_t n) const { return at >= 0 && n >= 0 && n <= m_size - at; }
    bool i32(int64_t at, int32_t& v) const {
        if (!fits(at, 4)) return false;
        const unsigned char* p = m_data + at;
        v = static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                                 uint32_t(p[3]) << 24);
        return true;
    }
    bool u32(int64_t at, uint32_t& v) const {
        int32_t s;
        if (!i32(at, s)) return false;
        v = static_cast<uint32_t>(s);
        return true;
    }
    bool f64(int64_t at, double& v) const {
        if (!fits(at, 8)) return false;
        uint64_t u = 0;
        for (int i = 7; i >= 0; --i) u = u << 8 | m_data[at + i];
        std::memcpy(&v, &u, 8);
        return true;
    }
    bool u16(int64_t at, uint16_t& v) const {
        if (!fits(at, 2)) return false;
        v = static_cast<uint16_t>(m_data[at] | m_data[at + 1] << 8);
        return true;
    }
    // The range [at, at + n) as a reader of its own, empty when outside.
    Reader sub(int64_t at, int64_t n) const {
        return fits(at, n) ? Reader(m_data + at, n) : Reader(nullptr, 0);
    }

  private:
    const unsigned char* m_data;
    int64_t m_size;
};

}  // namespace layer
