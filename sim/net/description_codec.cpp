/*
 * Turns a camera description into the bytes of a discovery reply, and builds descriptions to feed
 * it: a passing one and variants of it with something changed. EncodeReply puts four lead bytes
 * before EncodeBody, which appends the fields through a BodyWriter. The fields carry no tags, so
 * the order and width of the writes are the format itself. Lists are first built in writers of
 * their own, because a section's byte length stands before its entries. BrokenDescription starts
 * from MinimalDescription, so a change to that base reaches the variants too.
 */
#include "sim/net/description_codec.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

namespace netsim {
namespace {

// Appends 16 bytes whatever the text: the IPv4 address in network byte order, then zeros. Empty or
// unparsable text gives an all-zero block, so the fields after it keep their place.
void AddressBlock(BodyWriter& w, const std::string& text) {
    uint8_t block[16] = {};
    in_addr a{};
    if (!text.empty() && inet_pton(AF_INET, text.c_str(), &a) == 1) std::memcpy(block, &a, 4);
    w.Bytes(block, sizeof block);
}

// Packs the values back to back with no count in front; List adds that. The element type alone
// sets the width of an entry, so changing a list's type in GDesc changes the wire format.
template <typename T>
std::vector<uint8_t> Entries(const std::vector<T>& values) {
    BodyWriter w;
    for (const T& v : values) w.Put(v);
    return w.bytes();
}

// Each resolution is nine 32-bit words and a nested list section, so entries differ in length when
// their divList does. With an empty divList an entry takes 36 + 3 = 39 bytes.
std::vector<uint8_t> ResEntries(const std::vector<vandrel::ResEntry>& res) {
    BodyWriter w;
    for (const vandrel::ResEntry& e : res) {
        for (uint32_t v : {e.width, e.height, e.word2, e.factorA, e.factorB, e.lineTime8,
                           e.lineTimeHigh, e.vtotal, e.htotal})
            w.Put(v);
        w.List(static_cast<uint8_t>(e.divList.size()), Entries(e.divList));
    }
    return w.bytes();
}

}  // namespace

void BodyWriter::Bytes(const void* data, size_t length) {
    if (length == 0) return;
    const auto* p = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + length);
}

// Text beyond the capacity is cut, but the length byte still tells its full size: "abcdef" with
// capacity 4 writes 4, 6, "abcd". Shorter text is zero padded: "cam" with capacity 32 writes 32,
// 3, "cam" and 29 zeros.
void BodyWriter::Text(const std::string& text, int capacity) {
    const size_t c = capacity < 0 ? text.size() : static_cast<size_t>(capacity);
    // Both header values are narrowed to one byte while the area keeps its full size, so the
    // capacity must stay within 255. A length of 255 is the mark of an absent text.
    Put<uint8_t>(static_cast<uint8_t>(c));
    Put<uint8_t>(static_cast<uint8_t>(text.size()));
    std::vector<uint8_t> area(c, 0);
    std::copy_n(text.begin(), std::min(c, text.size()), area.begin());
    Bytes(area.data(), area.size());
}

// The area is written in full although the text is absent, so a reader still has to step over it.
void BodyWriter::AbsentText(uint8_t capacity, uint8_t fill) {
    Put<uint8_t>(capacity);
    Put<uint8_t>(255);
    std::vector<uint8_t> area(capacity, fill);
    Bytes(area.data(), area.size());
}

// The count is not checked against the entries, and an explicit section length cuts or zero pads
// them. Three 4-byte entries with a section length of 8 give length 8, count 3 and just the first
// two entries.
void BodyWriter::List(uint8_t count, const std::vector<uint8_t>& entries, int sectionLength) {
    const size_t s = sectionLength < 0 ? entries.size() : static_cast<size_t>(sectionLength);
    Put<uint16_t>(static_cast<uint16_t>(s));
    Put<uint8_t>(count);
    std::vector<uint8_t> area(s, 0);
    std::copy_n(entries.begin(), std::min(s, entries.size()), area.begin());
    Bytes(area.data(), area.size());
}

// Writes the fields as they stand, without checking them, so a broken description arrives broken.
// List counts are narrowed to one byte, so a list must stay within 255 entries to be told
// correctly.
std::vector<uint8_t> EncodeBody(const GDesc& d) {
    BodyWriter w;
    w.Put<uint8_t>(d.type);
    w.Text(d.key);
    w.Text(d.sn);
    w.Text(d.name, 32);  // room for a later, longer name
    w.Text(d.pdate);
    w.Bytes(d.mac.data(), d.mac.size());
    w.Put<uint8_t>(d.idByte);
    AddressBlock(w, d.ip);
    AddressBlock(w, d.addr2);
    AddressBlock(w, d.addr3);
    w.Put(d.flags);
    w.Put(d.flags2);
    w.Put(d.xpixsz);
    w.Put(d.ypixsz);
    // The declared loop type picks the width Put writes; with int here each value would take four
    // bytes instead of one.
    for (uint8_t v : {d.ioctrol, d.bayer, d.hsizeCode, d.defres, d.deffmt}) w.Put(v);
    for (uint16_t g : d.defGains) w.Put(g);
    for (double m : d.defMatrix) w.Put(m);
    w.Put(d.port);
    w.Put(d.streamPort);
    w.List(static_cast<uint8_t>(d.flashLens.size()), Entries(d.flashLens));
    w.Put(d.flashBlock);
    w.Put(d.eepromSize);
    for (const std::string* t : {&d.model, &d.oem, &d.fwver, &d.hwver, &d.fpgaver}) w.Text(*t);
    for (uint16_t v : d.roifactor) w.Put(v);
    for (uint16_t v : d.roimin) w.Put(v);
    w.List(static_cast<uint8_t>(d.ispoffset.size()), Entries(d.ispoffset));
    for (uint32_t v :
         {d.vminmargin, d.sensorclock, d.vminmax, d.aux0, d.aux1, d.aux2, d.extrabytes, d.word268})
        w.Put(v);
    w.Put(d.tsclock);
    // Writing the members one at a time keeps struct padding out of the section.
    BodyWriter info;
    for (const vandrel::FrameInfoEntry& e : d.frameinfo) {
        info.Put(e.kind);
        info.Put(e.offset);
    }
    w.List(static_cast<uint8_t>(d.frameinfo.size()), info.bytes());
    w.List(static_cast<uint8_t>(d.res.size()), ResEntries(d.res));
    // Four 32-bit values make 16 bytes per parameter, so the three of MinimalDescription give a
    // section of 48 bytes with count 3.
    BodyWriter paras;
    for (const vandrel::ParaEntry& p : d.paras)
        for (int32_t v : {p.id, p.min, p.max, p.def}) paras.Put(v);
    w.List(static_cast<uint8_t>(d.paras.size()), paras.bytes());
    w.Bytes(d.magic.data(), 2);
    return w.bytes();
}

// The zero stands where command headers carry the session id and 'B' where they carry the type,
// but no sequence number or parameter follows: the body begins at byte 4.
std::vector<uint8_t> EncodeReply(const GDesc& desc) {
    std::vector<uint8_t> reply = {'X', 'W', 0, 'B'};
    const std::vector<uint8_t> body = EncodeBody(desc);
    reply.insert(reply.end(), body.begin(), body.end());
    return reply;
}

// Fields not set here keep GDesc's own defaults. Some values lean on each other: the flash lengths
// are multiples of flashBlock (65536 = 16 x 4096) and the parameter defaults lie within their
// ranges, so change them together.
GDesc MinimalDescription(const std::string& model) {
    GDesc d;
    d.type = 1;
    d.pdate = "20261221";
    d.mac = {0x02, 0x00, 0x00, 0x00, 0x10, 0x01};
    d.flags = 0x1 | 0x80000000 /* RAW8 */ | 0x8000 /* RAW16 */ | 0x200000000000 /* network */;
    d.xpixsz = d.ypixsz = 2.4f;
    d.bayer = 2;
    d.defGains = {1, 1, 1};
    d.defMatrix = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    d.port = 40000;
    d.streamPort = 40001;
    d.flashLens = {65536, 65536, 65536};
    d.flashBlock = 4096;
    d.eepromSize = 8192;
    d.model = model;
    d.fwver = "1.2.3";
    d.hwver = "2.0";
    d.fpgaver = "3.1";
    d.roifactor = {2, 2, 2, 2};
    d.roimin = {16, 16};
    d.sensorclock = 72000000;
    d.vminmargin = 20;
    d.tsclock = 1000000.0;
    d.res.resize(2);
    d.res[0].width = 640;
    d.res[0].height = 480;
    d.res[1].width = 320;
    d.res[1].height = 240;
    for (vandrel::ResEntry& e : d.res) {
        e.word2 = 1;
        e.factorA = e.factorB = 1;
        e.lineTime8 = 100;
        e.lineTimeHigh = 200;
    }
    // Has to come after the loop, which sets this field to 1 in both entries.
    d.res[1].factorA = 2;
    // Each entry is {id, min, max, default}. SimCamera starts its parameters from these defaults,
    // so parameter 11 first reads 20000.
    d.paras = {{11, 10, 1000000, 20000}, {12, 100, 500, 100}, {15, 0, 4, 2}};
    d.magic = {'X', 'W'};
    return d;
}

bool IsCorrectingRule(int rule) {
    return rule == 15 || rule == 16 || rule == 40;
}

// An unknown rule number changes nothing and returns the passing description.
GDesc BrokenDescription(int rule) {
    GDesc d = MinimalDescription();
    // Finds a parameter or appends it as {id, 0, 10, 0}. Appending can move the vector, so use the
    // returned reference at once and do not hold it across another call.
    auto para = [&d](int32_t id) -> vandrel::ParaEntry& {
        for (auto& p : d.paras)
            if (p.id == id) return p;
        return d.paras.emplace_back(vandrel::ParaEntry{id, 0, 10, 0});
    };
    auto drop = [&d](int32_t id) {
        for (size_t i = 0; i < d.paras.size(); ++i)
            if (d.paras[i].id == id) d.paras.erase(d.paras.begin() + static_cast<long>(i));
    };
    // Common base of cases 25 to 29, each of which then undoes or adds something on top.
    auto vemrak = [&d, &drop] {
        d.flags |= (uint64_t{1} << 56) | 0x10 | 0x4000000;
        d.bayer = 4;
        drop(12);
    };
    switch (rule) {
        case 1:
            d.pdate = "2026";
            break;
        case 2:
            // The base has just 0x1 of the three low bits, so this leaves none of them; case 3
            // sets a second one instead.
            d.flags &= ~uint64_t{7};
            break;
        case 3:
            d.flags |= 0x2;
            break;
        case 4:
            d.model = "Sim Cam";
            break;
        case 5:
            d.oem = "o\x01m";
            break;
        case 6:
            d.ypixsz = 0;
            break;
        case 7:
            d.ioctrol = 5;
            break;
        case 8:
            d.res[1].factorB = 3;
            break;
        case 9:
            d.flags |= 0x40000;
            d.ispoffset = {1, 2, 3};
            break;
        case 10:
            // The two resolutions have indexes 0 and 1, so 2 is the first one past the end.
            d.defres = 2;
            break;
        case 11:
            d.flags |= 0x100000 | 0x80000;
            break;
        case 12:
            d.flags |= 0x100000;
            d.ioctrol = 1;
            break;
        case 13:
            d.ioctrol = 1;
            break;
        case 14:
            d.flags |= 0x200000;
            break;
        case 15:
            d.flags |= 0x10;
            d.bayer = 2;
            break;
        case 16:
            d.flags |= 0x10;
            d.bayer = 4;
            d.flags2 |= 1;
            break;
        case 17:
            d.bayer = 4;
            break;
        case 18:
            // Above the parameter's maximum of 500.
            para(12).def = 600;
            break;
        case 19:
            d.roifactor[2] = 3;
            break;
        case 20:
            d.roimin[1] = 15;
            break;
        case 21:
            // 1536 is 3 x 512: neither a power of two nor a divisor of the 65536-byte areas.
            d.flashBlock = 1536;
            break;
        case 22:
            d.flashLens.pop_back();
            break;
        case 23:
            // One and a half times the flashBlock of 4096, so not a multiple of it.
            d.flashLens[1] = 6144;
            break;
        case 24:
            drop(11);
            break;
        case 25:
            vemrak();
            d.flags &= ~uint64_t{0x10};
            d.bayer = 2;
            break;
        case 26:
            vemrak();
            d.flags |= 0x800000000;
            break;
        case 27:
            vemrak();
            d.flags &= ~uint64_t{0x4000000};
            break;
        case 28:
            vemrak();
            d.bayer = 2;
            break;  // rule 15 corrects it first
        case 29:
            vemrak();
            para(12) = {12, 0, 10, 0};
            break;
        case 30:
            drop(12);
            break;
        case 31:
            // Cases 31 to 33 use the same three parameters and differ in their values: here 54
            // defaults to 0, case 32 gives 55 a default above 65535, and case 33 gives 56 a
            // default of 4095.
            para(54) = {54, 0, 30000, 0};
            para(55) = {55, 0, 10, 0};
            para(56) = {56, 0, 10, 0};
            break;
        case 32:
            para(54) = {54, 0, 30000, 1};
            para(55) = {55, 0, 70000, 66000};
            para(56) = {56, 0, 10, 0};
            break;
        case 33:
            para(54) = {54, 0, 30000, 1};
            para(55) = {55, 0, 10, 0};
            para(56) = {56, 0, 5000, 4095};
            break;
        case 34:
            para(0x101C) = {0x101C, 1, 10, 1};
            break;
        case 35:
            para(32) = {32, 0, 0, 0};
            break;
        case 36:
            drop(15);
            break;
        case 37:
            para(15) = {15, 1, 4, 2};
            break;
        case 38:
            d.flags |= 0x4000000000;
            d.vminmax = 0;
            break;
        case 39:
            para(63) = {63, 0, 0, 0};
            break;
        case 40:
            // Offsets count back from the end of the frame, as BuildFrame applies them, so 0
            // leaves no room for a value.
            d.frameinfo = {{0, 0}, {2, 8}};
            d.extrabytes = 16;
            break;
        case 41:
            d.tsclock = 0;
            d.frameinfo = {{1, 8}};
            d.extrabytes = 16;
            break;
        case 42:
            // The two values begin two bytes apart, so one wider than that at offset 6 runs into
            // the one at offset 4.
            d.frameinfo = {{0, 4}, {2, 6}};
            d.extrabytes = 16;
            break;
        case 43:
            d.flags |= 0x40000;
            d.extrabytes = 40;
            break;
        case 44:
            d.frameinfo = {{1, 12}};
            d.extrabytes = 16;
            break;
        case 45:
            para(24) = {24, 0, 100, 50};
            d.frameinfo = {{9, 4}};
            d.extrabytes = 8;
            break;
        case 46:
            para(24) = {24, 0, 100, 50};
            d.frameinfo = {{8, 4}};
            d.extrabytes = 8;
            break;
        default:
            break;
    }
    return d;
}

}  // namespace netsim
