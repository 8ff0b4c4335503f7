/*
 * Turns a camera's discovery reply, a packed run of bytes, into a GDesc and derives a few values
 * from it. The body carries no field tags, so the ReadPart functions must consume it in exactly
 * this order; a missing or swapped read shifts what follows. They share one BodyReader whose
 * failure sticks, so truncation can be tested once at the end. gige_unpack builds on UnpackBody:
 * it checks the description, completes the identity, corrects flags and only then hands the result
 * out. The later helpers work on a finished description or on plain numbers and keep no state.
 */
#include "net/description.h"

#include <cstdio>
#include <cstring>

#include "base/log.h"

namespace vandrel {
namespace {

// Reads the body front to back; any read past its end marks it failed and
// every later read yields zero.
class BodyReader {
  public:
    // Borrows the bytes without copying them, so they must outlive the reader and its copies.
    BodyReader(const uint8_t* data, size_t length) : data_(data), length_(length) {}

    bool ok() const { return ok_; }
    size_t left() const { return ok_ ? length_ - pos_ : 0; }

    template <typename T>
    T Take() {
        T value{};
        if (!Need(sizeof(T))) return value;
        // Copying allows fields at any alignment, which the variable lists before them make
        // necessary. Values are taken in the host's byte order.
        std::memcpy(&value, data_ + pos_, sizeof(T));
        pos_ += sizeof(T);
        return value;
    }
    template <typename T, size_t N>
    void TakeArray(std::array<T, N>& out) {
        for (T& v : out) v = Take<T>();
    }

    // {capacity C, length L, C bytes of text area}.
    std::string Text() {
        // The reader moves past the whole capacity, not just the used part: capacity 8 with length
        // 3 returns 3 characters and consumes 10 bytes.
        const uint8_t capacity = Take<uint8_t>();
        const uint8_t used = Take<uint8_t>();
        if (!Need(capacity)) return {};
        const uint8_t* area = data_ + pos_;
        pos_ += capacity;
        // Length 255 stands for no text. If there is a text area, its first byte must then be 0xFF
        // too, or the body counts as damaged.
        if (used == 255) {
            if (capacity != 0 && area[0] != 0xFF) ok_ = false;
            return {};
        }
        if (used > capacity) {
            ok_ = false;
            return {};
        }
        return std::string(reinterpret_cast<const char*>(area), used);
    }

    // {u16 section length S, u8 count N, entries}: N entries, those that do not
    // fit inside the section stay zero; the reader moves past S + 3 bytes.
    template <typename Entry, typename ReadEntry>
    std::vector<Entry> List(ReadEntry readEntry) {
        const uint16_t sectionLength = Take<uint16_t>();
        const uint8_t count = Take<uint8_t>();
        std::vector<Entry> entries;
        if (!ok_) return entries;
        if (left() < size_t{sectionLength}) {
            ok_ = false;
            return entries;
        }
        // Sized from the count up front, so the list has N entries even when the section holds
        // fewer. A section of 10 bytes with count 3 and 4-byte entries gives two values and a
        // zero; the 2 bytes left over are skipped.
        entries.resize(count);
        BodyReader section(data_ + pos_, sectionLength);
        for (Entry& entry : entries) {
            // Each entry is read through a copy of the section reader. One that runs out of bytes
            // is dropped whole instead of being kept half filled, and the outer reader is not
            // marked failed.
            BodyReader attempt = section;
            Entry read = readEntry(attempt);
            if (!attempt.ok()) break;
            entry = std::move(read);
            section = attempt;
        }
        pos_ += sectionLength;
        return entries;
    }

  private:
    // Reads go through this test before pos_ moves, which keeps pos_ at or below length_ and the
    // subtraction from wrapping.
    bool Need(size_t n) {
        if (!ok_ || length_ - pos_ < n) {
            ok_ = false;
            return false;
        }
        return true;
    }

    const uint8_t* data_;
    size_t length_;
    size_t pos_ = 0;
    bool ok_ = true;
};

// Consumes 16 bytes in any case. An all-zero block means no address and gives an empty string;
// otherwise only the first four bytes are shown.
std::string AddressBlock(BodyReader& reader) {
    std::array<uint8_t, 16> block{};
    reader.TakeArray(block);
    bool any = false;
    for (uint8_t b : block) any |= b != 0;
    if (!any) return {};
    // The first four bytes in dotted form, as inet_ntop writes an IPv4 address.
    char text[16] = {};
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", block[0], block[1], block[2], block[3]);
    return text;
}

ResEntry ReadResEntry(BodyReader& r) {
    ResEntry e;
    e.width = r.Take<uint32_t>();
    e.height = r.Take<uint32_t>();
    e.word2 = r.Take<uint32_t>();
    e.factorA = r.Take<uint32_t>();
    e.factorB = r.Take<uint32_t>();
    e.lineTime8 = r.Take<uint32_t>();
    e.lineTimeHigh = r.Take<uint32_t>();
    e.vtotal = r.Take<uint32_t>();
    e.htotal = r.Take<uint32_t>();
    // Runs on the entry's own reader, so a divider section that reaches past the enclosing section
    // fails the whole resolution entry.
    e.divList = r.List<uint32_t>([](BodyReader& s) { return s.Take<uint32_t>(); });
    return e;
}

void ReadPart1(BodyReader& r, GDesc& d) {
    d.type = r.Take<uint8_t>();
    d.key = r.Text();
    d.sn = r.Text();
    d.name = r.Text();
    d.pdate = r.Text();
}

void ReadPart2(BodyReader& r, GDesc& d) {
    r.TakeArray(d.mac);
    d.idByte = r.Take<uint8_t>();
    (void)AddressBlock(r);  // the sender's address serves instead
    d.addr2 = AddressBlock(r);
    d.addr3 = AddressBlock(r);
    d.flags = r.Take<uint64_t>();
    d.flags2 = r.Take<uint32_t>();
    d.xpixsz = r.Take<float>();
    d.ypixsz = r.Take<float>();
    d.ioctrol = r.Take<uint8_t>();
    d.bayer = r.Take<uint8_t>();
    d.hsizeCode = r.Take<uint8_t>();
    d.defres = r.Take<uint8_t>();
    d.deffmt = r.Take<uint8_t>();
    r.TakeArray(d.defGains);
    r.TakeArray(d.defMatrix);
    d.port = r.Take<uint16_t>();
    d.streamPort = r.Take<uint16_t>();
    d.flashLens = r.List<uint32_t>([](BodyReader& s) { return s.Take<uint32_t>(); });
}

void ReadPart3(BodyReader& r, GDesc& d) {
    d.flashBlock = r.Take<uint32_t>();
    d.eepromSize = r.Take<uint32_t>();
    d.model = r.Text();
    d.oem = r.Text();
    d.fwver = r.Text();
    d.hwver = r.Text();
    d.fpgaver = r.Text();
}

void ReadPart4(BodyReader& r, GDesc& d) {
    r.TakeArray(d.roifactor);
    r.TakeArray(d.roimin);
    d.ispoffset = r.List<uint16_t>([](BodyReader& s) { return s.Take<uint16_t>(); });
}

void ReadPart5(BodyReader& r, GDesc& d) {
    d.vminmargin = r.Take<uint32_t>();
    d.sensorclock = r.Take<uint32_t>();
    d.vminmax = r.Take<uint32_t>();
    d.aux0 = r.Take<uint32_t>();
    d.aux1 = r.Take<uint32_t>();
    d.aux2 = r.Take<uint32_t>();
    d.extrabytes = r.Take<uint32_t>();
    d.word268 = r.Take<uint32_t>();
    d.tsclock = r.Take<double>();
    d.frameinfo = r.List<FrameInfoEntry>([](BodyReader& s) {
        FrameInfoEntry e;
        e.kind = s.Take<uint16_t>();
        e.offset = s.Take<int16_t>();
        return e;
    });
    d.res = r.List<ResEntry>(ReadResEntry);
    d.paras = r.List<ParaEntry>([](BodyReader& s) {
        ParaEntry e;
        e.id = s.Take<int32_t>();
        e.min = s.Take<int32_t>();
        e.max = s.Take<int32_t>();
        e.def = s.Take<int32_t>();
        return e;
    });
    r.TakeArray(d.magic);
}

std::string HexOfMac(const std::array<uint8_t, 6>& mac) {
    char text[13];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X%02X%02X", mac[0], mac[1], mac[2], mac[3],
                  mac[4], mac[5]);
    return text;
}

}  // namespace

// Kinds index the table directly: kind 1 takes 8 bytes, and kind 10 is already past the end and
// gives 0.
uint32_t FrameInfoSize(uint16_t kind) {
    static constexpr uint32_t kSizes[] = {4, 8, 4, 2, 2, 4, 4, 8, 4, 4};
    return kind < sizeof kSizes / sizeof kSizes[0] ? kSizes[kind] : 0;
}

// Works because the MAC is the first field after the identity texts. The type is not checked here,
// and out may be partly filled when the result is false.
bool UnpackIdentity(const uint8_t* body, size_t length, GDesc& out) {
    BodyReader r(body, length);
    ReadPart1(r, out);
    r.TakeArray(out.mac);
    return r.ok();
}

bool UnpackBody(const uint8_t* body, size_t length, GDesc& out) {
    BodyReader r(body, length);
    ReadPart1(r, out);
    // Stops before the longer parts when the type is not 1. As with later failures, out keeps what
    // was read until then, which is why gige_unpack passes a local.
    if (!r.ok() || out.type != 1) return false;
    ReadPart2(r, out);
    ReadPart3(r, out);
    ReadPart4(r, out);
    ReadPart5(r, out);
    return r.ok();
}

void FillIdentity(GDesc& desc, const std::string& ip) {
    desc.ip = ip;
    bool macSet = false;
    for (uint8_t b : desc.mac) macSet |= b != 0;
    // Must come before the key, which is built from sn. With neither a serial nor a MAC, sn stays
    // empty and the key is the ip followed by "~".
    if (desc.sn.empty() && macSet) desc.sn = HexOfMac(desc.mac);
    if (desc.key.empty()) desc.key = ip + "~" + desc.sn;
}

uint32_t HeaderSizeOf(uint8_t hsizeCode) {
    return hsizeCode == 0 ? 16 : hsizeCode == 1 ? 18 : 0;
}

bool gige_unpack(const uint8_t* body, size_t length, const std::string& ip, GDesc& out) {
    GDesc d;
    if (!UnpackBody(body, length, d)) return false;
    if (d.magic[0] != 'X' && d.magic[1] != 'W') {
        VLOG_DEBUG("%s: bad magic", "gige_unpack");
        return false;
    }
    const uint32_t hsize = HeaderSizeOf(d.hsizeCode);
    // Logged ahead of the checks below, so a description they refuse still shows its values in the
    // log.
    VLOG_DEBUG(
        "%s: ip = %s, sn = %s, pdate = %s, model = %s, hwver = %s, fwver = %s, fpgaver = %s, res "
        "= %u, hsize = %d",
        "gige_unpack", ip.c_str(), d.sn.c_str(), d.pdate.c_str(), d.model.c_str(), d.hwver.c_str(),
        d.fwver.c_str(), d.fpgaver.c_str(), static_cast<unsigned>(d.res.size()),
        static_cast<int>(hsize));
    // Later code can rely on a model, 1 to 16 resolutions, at least one parameter and a header
    // size of 16 or 18.
    if (d.model.empty() || d.res.empty() || d.res.size() > 16 || d.paras.empty() || hsize == 0)
        return false;
    FillIdentity(d, ip);
    if (d.flags & descflag::kVemrak) d.flags2 |= 0x40;
    // Without any class bit the camera is put in class one, so an accepted description always has
    // a non-zero class field.
    if ((d.flags & descflag::kNetworkClass) == 0) d.flags |= descflag::kNetworkClassOne;
    if (!(d.flags & descflag::kIspOffsets)) d.ispoffset.clear();
    // out is written only here, so a refused reply leaves the caller's description untouched.
    out = std::move(d);
    return true;
}

int FindDescEntry(const GDesc& desc, int32_t id) {
    for (size_t i = 0; i < desc.paras.size(); ++i)
        if (desc.paras[i].id == id) return static_cast<int>(i);
    return -1;
}

// After gige_unpack the last fallback is never empty, since it refuses a reply without a model.
std::string MakeDisplayName(const GDesc& desc) {
    if (!desc.name.empty()) return desc.name;
    if (!desc.oem.empty()) return desc.oem;
    return desc.model;
}

// Scales the line length with the width read out and never goes below the base of the chosen bit
// depth. An unknown resolution gives 0.
uint32_t MinLineLength(const GDesc& desc, unsigned resolution, bool sixteenBit,
                       const RoiRect& roi) {
    if (resolution >= desc.res.size()) return 0;
    const ResEntry& e = desc.res[resolution];
    const uint32_t base = sixteenBit ? e.lineTimeHigh : e.lineTime8;
    const size_t pick = sixteenBit ? 1 : 0;
    if (e.divList.empty()) return base;
    // A list without this pipeline's divider counts as a zero divider.
    const uint32_t div = pick < e.divList.size() ? e.divList[pick] : 0;
    // A rectangle of all zeros stands for the full width. Only left and right enter the result.
    const bool anyRoi = roi.left || roi.top || roi.right || roi.bottom;
    const uint32_t w = anyRoi ? static_cast<uint32_t>(roi.right - roi.left) : e.width;
    const uint32_t t = e.htotal ? e.htotal : (desc.vminmargin + e.height) * e.width;
    const uint32_t d = t * div;
    // A zero divider or zero total would divide by zero below, so the base value is used.
    if (d == 0) return base;
    // Adding d / 2 rounds to nearest. With w 1000, sensorclock 75, htotal 100 and divider 4, d is
    // 400 and 75200 / 400 gives 188; a base of 150 yields 188, a base of 200 stays 200.
    const uint64_t v = (uint64_t{w} * desc.sensorclock + d / 2) / d;
    return v <= 0xFFFFFFFFu && v >= base ? static_cast<uint32_t>(v) : base;
}

// With a 16-byte header the steps lie at MTU 8044 and 4044: 8044 gives 8000, 8043 gives 4000 and
// 4043 gives 1408. The 64-bit comparison keeps a negative MTU from turning into a large unsigned
// number.
uint32_t PayloadSizeFor(int32_t mtu, uint32_t headerSize) {
    const int64_t m = mtu;
    if (m >= int64_t{headerSize} + 8028) return 8000;
    if (m >= int64_t{headerSize} + 4028) return 4000;
    return 1408;
}

}  // namespace vandrel
