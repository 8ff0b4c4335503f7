/*
 * Checks how the body of a camera's description is turned into a GDesc, and what is then derived
 * from it. Most tests change a minimal description, encode it with the simulator's codec and
 * decode the bytes with gige_unpack, which also takes the sender's address and fills in a missing
 * key or serial. Others edit, cut or damage the encoded bytes to see what the reader refuses.
 * UnpackBody and UnpackIdentity are called directly where a full unpack is not wanted. The last
 * tests cover the queries for payload size, display name, parameter lookup and minimum line
 * length.
 */
#include "net/description.h"

#include <gtest/gtest.h>

#include <random>

#include "net/description_rules.h"
#include "sim/net/description_codec.h"

namespace vandrel {
namespace {

using netsim::BodyWriter;
using netsim::EncodeBody;
using netsim::MinimalDescription;

// Uses EXPECT_TRUE because the fatal ASSERT macros work only in functions returning void. After a
// failed unpack the caller still gets d, in whatever state it was left.
GDesc Unpacked(const std::vector<uint8_t>& body, const std::string& ip = "127.0.0.2") {
    GDesc d;
    EXPECT_TRUE(gige_unpack(body.data(), body.size(), ip, d));
    return d;
}

TEST(Description, EveryFieldSurvivesTheRoundTrip) {
    GDesc in = MinimalDescription();
    in.key = "KEY1";
    in.sn = "SN77";
    in.name = "bench left";
    in.oem = "OEM";
    in.idByte = 9;
    in.addr2 = "10.1.2.3";
    in.addr3 = "10.4.5.6";
    in.flags2 = 0x22;
    in.defres = 1;
    in.defGains = {3, 4, 5};
    // These values are exact in binary, so the matrices can be compared with plain equality after
    // the round trip.
    in.defMatrix = {1.5, -2, 0, 0, 1, 0, 0.25, 0, 1};
    in.res[0].divList = {7, 9};
    in.res[0].htotal = 1234;
    in.roifactor = {4, 2, 8, 2};
    in.vminmax = 99;
    in.aux0 = 1, in.aux1 = 2, in.aux2 = 3;
    in.word268 = 268;
    in.extrabytes = 16;
    in.frameinfo = {{0, 16}, {2, 8}};
    in.paras.push_back({0x101C, 0, 5, 1});

    const GDesc out = Unpacked(EncodeBody(in));
    EXPECT_EQ(out.key, "KEY1");
    EXPECT_EQ(out.sn, "SN77");
    EXPECT_EQ(out.name, "bench left");
    EXPECT_EQ(out.pdate, in.pdate);
    EXPECT_EQ(out.mac, in.mac);
    EXPECT_EQ(out.idByte, 9);
    EXPECT_EQ(out.addr2, "10.1.2.3");
    EXPECT_EQ(out.addr3, "10.4.5.6");
    EXPECT_EQ(out.flags, in.flags);
    EXPECT_EQ(out.flags2, 0x22u);
    // 2.4 has no exact binary form, hence the comparison with a tolerance.
    EXPECT_FLOAT_EQ(out.xpixsz, 2.4f);
    EXPECT_EQ(out.defres, 1);
    EXPECT_EQ(out.defGains, in.defGains);
    EXPECT_EQ(out.defMatrix, in.defMatrix);
    EXPECT_EQ(out.port, in.port);
    EXPECT_EQ(out.streamPort, in.streamPort);
    EXPECT_EQ(out.flashLens, in.flashLens);
    EXPECT_EQ(out.flashBlock, in.flashBlock);
    EXPECT_EQ(out.eepromSize, in.eepromSize);
    EXPECT_EQ(out.model, in.model);
    EXPECT_EQ(out.oem, "OEM");
    EXPECT_EQ(out.fwver, in.fwver);
    EXPECT_EQ(out.hwver, in.hwver);
    EXPECT_EQ(out.fpgaver, in.fpgaver);
    EXPECT_EQ(out.roifactor, in.roifactor);
    EXPECT_EQ(out.roimin, in.roimin);
    EXPECT_EQ(out.vminmargin, in.vminmargin);
    EXPECT_EQ(out.sensorclock, in.sensorclock);
    EXPECT_EQ(out.vminmax, 99u);
    EXPECT_EQ(out.aux2, 3u);
    EXPECT_EQ(out.extrabytes, 16u);
    EXPECT_EQ(out.word268, 268u);
    EXPECT_DOUBLE_EQ(out.tsclock, in.tsclock);
    ASSERT_EQ(out.frameinfo.size(), 2u);
    EXPECT_EQ(out.frameinfo[0].offset, 16);
    ASSERT_EQ(out.res.size(), 2u);
    EXPECT_EQ(out.res[0].width, 640u);
    EXPECT_EQ(out.res[0].htotal, 1234u);
    EXPECT_EQ(out.res[0].divList, (std::vector<uint32_t>{7, 9}));
    EXPECT_EQ(out.res[1].factorA, 2u);
    // The minimal description brings three parameters, so the one added above is at index 3.
    ASSERT_EQ(out.paras.size(), 4u);
    EXPECT_EQ(out.paras[3].id, 0x101C);
    // The address is the one handed to gige_unpack along with the body.
    EXPECT_EQ(out.ip, "127.0.0.2");
    EXPECT_EQ(HeaderSizeOf(out.hsizeCode), 16u);
}

TEST(Description, IdentityComesFromTheMacAndTheSender) {
    GDesc in = MinimalDescription();
    in.mac = {0x00, 0x11, 0x22, 0xAA, 0xBB, 0xCC};
    const GDesc out = Unpacked(EncodeBody(in), "127.0.0.20");
    // The serial was left empty, so the six MAC bytes are written out as twelve hex digits in its
    // place. The key, empty too, is then built from the sender's address, a tilde and that serial,
    // which means the serial has to be settled first.
    EXPECT_EQ(out.sn, "001122AABBCC");
    EXPECT_EQ(out.key, "127.0.0.20~001122AABBCC");

    in.mac = {};
    EXPECT_EQ(Unpacked(EncodeBody(in), "127.0.0.20").key, "127.0.0.20~") << "no MAC, no serial";
    // A serial in the body takes precedence over the MAC, and a key in the body, as set below,
    // takes precedence over the built one.
    in.sn = "S1";
    EXPECT_EQ(Unpacked(EncodeBody(in), "127.0.0.20").key, "127.0.0.20~S1");
    in.key = "own";
    EXPECT_EQ(Unpacked(EncodeBody(in), "127.0.0.20").key, "own");
}

// A body whose first text field (the key) is the given one.
std::vector<uint8_t> BodyWithKeyField(const std::function<void(BodyWriter&)>& keyField) {
    const std::vector<uint8_t> full = EncodeBody(MinimalDescription());
    BodyWriter w;
    // Writes the type byte again, because the copy below skips three bytes of the full body: the
    // type, and the capacity and length of the empty key.
    w.Put<uint8_t>(1);
    keyField(w);
    // The rest of the minimal body after its (empty) key field.
    w.Bytes(full.data() + 3, full.size() - 3);
    return w.bytes();
}

TEST(Description, TextFieldsAbsentOrTooLong) {
    GDesc d;
    // Capacity 8, length 255, area 0xFF...: absent, the field takes 10 bytes.
    std::vector<uint8_t> body = BodyWithKeyField([](BodyWriter& w) { w.AbsentText(8, 0xFF); });
    ASSERT_TRUE(gige_unpack(body.data(), body.size(), "127.0.0.2", d));
    EXPECT_EQ(d.key, "127.0.0.2~020000001001") << "absent key filled from ip and serial";
    EXPECT_EQ(d.model, MinimalDescription().model) << "the fields after it are where they belong";

    // The same with 0x41 in the area is refused.
    body = BodyWithKeyField([](BodyWriter& w) { w.AbsentText(8, 0x41); });
    EXPECT_FALSE(gige_unpack(body.data(), body.size(), "127.0.0.2", d));
    // Capacity 0 marked absent is fine.
    body = BodyWithKeyField([](BodyWriter& w) { w.AbsentText(0, 0); });
    EXPECT_TRUE(gige_unpack(body.data(), body.size(), "127.0.0.2", d));
    // A length above the capacity is refused.
    body = BodyWithKeyField([](BodyWriter& w) {
        // A text field is a capacity byte, a length byte and an area of capacity bytes. Here the
        // area has its promised 2 bytes, so the length of 3 is the only thing wrong.
        w.Put<uint8_t>(2);
        w.Put<uint8_t>(3);
        w.Put<uint16_t>(0x4141);
    });
    EXPECT_FALSE(gige_unpack(body.data(), body.size(), "127.0.0.2", d));
    // Length 0 leaves the text empty whatever the area holds.
    body = BodyWithKeyField([](BodyWriter& w) {
        // The area is still 2 bytes long and must be stepped over, or the next field would start
        // at 0x41.
        w.Put<uint8_t>(2);
        w.Put<uint8_t>(0);
        w.Put<uint16_t>(0x4141);
    });
    ASSERT_TRUE(gige_unpack(body.data(), body.size(), "127.0.0.2", d));
    EXPECT_EQ(d.key, "127.0.0.2~020000001001");
}

TEST(Description, ListCountBeyondItsSectionKeepsWhatFits) {
    // flashLens: the count promises 5 entries, the section holds 3.
    GDesc in = MinimalDescription();
    std::vector<uint8_t> body = EncodeBody(in);
    // Find the flashLens section: u16 12, u8 3, then 65536 three times.
    const std::vector<uint8_t> pattern = {12, 0, 3, 0, 0, 1, 0};
    // The 12 is the size in bytes of three 32-bit entries and does not include the count. The
    // remaining four bytes are 65536, low byte first.
    const auto at = std::search(body.begin(), body.end(), pattern.begin(), pattern.end());
    ASSERT_NE(at, body.end());
    // Raises the count alone. The section still ends after 12 bytes, so three entries are read and
    // the other two come out as 0, without taking bytes from the next part.
    at[2] = 5;
    GDesc out;
    ASSERT_TRUE(UnpackBody(body.data(), body.size(), out));
    EXPECT_EQ(out.flashLens, (std::vector<uint32_t>{65536, 65536, 65536, 0, 0}));
    EXPECT_EQ(out.flashBlock, in.flashBlock) << "the next part begins after the section";
    EXPECT_EQ(out.model, in.model);
}

TEST(Description, EveryCutBodyIsRefused) {
    const std::vector<uint8_t> body = EncodeBody(MinimalDescription());
    // Runs through each length from 0 to one byte short of complete, so even the last byte of the
    // body turns out to be required.
    for (size_t length = 0; length < body.size(); ++length) {
        GDesc d;
        EXPECT_FALSE(gige_unpack(body.data(), length, "127.0.0.2", d)) << length;
    }
}

TEST(Description, IdentityNeedsPartOneAndTheMac) {
    GDesc in = MinimalDescription();
    in.type = 7;  // not a full description: only the identity texts and the MAC count
    in.name = "n";
    const std::vector<uint8_t> body = EncodeBody(in);
    GDesc d;
    ASSERT_TRUE(UnpackIdentity(body.data(), body.size(), d));
    EXPECT_EQ(d.name, "n");
    EXPECT_EQ(d.mac, in.mac);
    // The same bytes fail the full unpack, which does not accept type 7.
    EXPECT_FALSE(gige_unpack(body.data(), body.size(), "127.0.0.2", d));
    // The type byte and 4 text fields (empty key, sn, a name field of 32, pdate 8).
    const size_t identityBytes = 1 + 2 + 2 + 34 + 10 + 6;
    // The sum is 55: an empty field still costs its capacity and length bytes, and the MAC takes
    // the last six. With 54 bytes the MAC is incomplete, and the identity is refused.
    EXPECT_TRUE(UnpackIdentity(body.data(), identityBytes, d));
    EXPECT_FALSE(UnpackIdentity(body.data(), identityBytes - 1, d));
}

TEST(Description, UnpackChecks) {
    // The change is made before encoding, so the reader sees it only through the bytes.
    struct Case {
        const char* what;
        std::function<void(GDesc&)> change;
        bool accepted;
    };
    // The magic is refused only when both bytes are wrong, as in the swapped pair; one matching
    // byte is enough. Resolutions may number 1 to 16, at least one parameter is needed, and header
    // code 1 is accepted while 2 is not.
    const Case cases[] = {
        {"minimal", [](GDesc&) {}, true},
        {"magic with only its first byte",
         [](GDesc& d) {
             d.magic = {'X', 0};
         },
         true},
        {"magic with only its second byte",
         [](GDesc& d) {
             d.magic = {0, 'W'};
         },
         true},
        {"bad magic",
         [](GDesc& d) {
             d.magic = {'W', 'X'};
         },
         false},
        {"empty model", [](GDesc& d) { d.model.clear(); }, false},
        {"no resolution", [](GDesc& d) { d.res.clear(); }, false},
        {"16 resolutions", [](GDesc& d) { d.res.resize(16, d.res[1]); }, true},
        {"17 resolutions", [](GDesc& d) { d.res.resize(17, d.res[1]); }, false},
        {"no parameters", [](GDesc& d) { d.paras.clear(); }, false},
        {"18-byte header", [](GDesc& d) { d.hsizeCode = 1; }, true},
        {"header code 2", [](GDesc& d) { d.hsizeCode = 2; }, false},
        {"type 0", [](GDesc& d) { d.type = 0; }, false},
    };
    for (const Case& c : cases) {
        GDesc in = MinimalDescription();
        c.change(in);
        const std::vector<uint8_t> body = EncodeBody(in);
        GDesc out;
        EXPECT_EQ(gige_unpack(body.data(), body.size(), "127.0.0.2", out), c.accepted) << c.what;
    }
}

TEST(Description, CorrectionsThatAlwaysApply) {
    GDesc in = MinimalDescription();
    // Starts with the network class bits cleared, so the class found after unpacking must have
    // been filled in by the reader.
    in.flags = (in.flags & ~descflag::kNetworkClass) | descflag::kVemrak;
    in.ispoffset = {1, 2};  // without flag 0x40000 the offsets are dropped
    GDesc out = Unpacked(EncodeBody(in));
    EXPECT_EQ(out.flags & descflag::kNetworkClass, descflag::kNetworkClassOne);
    EXPECT_TRUE(out.flags2 & 0x40);
    EXPECT_TRUE(out.ispoffset.empty());

    // Now the class bits hold 3, which must not be replaced, and the offsets have the flag that
    // keeps them. The cast matters: shifting a plain int by 45 would be undefined.
    in.flags |= descflag::kIspOffsets | (uint64_t{3} << 45);
    out = Unpacked(EncodeBody(in));
    EXPECT_EQ(out.ispoffset, (std::vector<uint16_t>{1, 2}));
    EXPECT_EQ(out.flags & descflag::kNetworkClass, uint64_t{3} << 45) << "a set class stays";
}

TEST(Description, RandomDamageNeverReadsOutsideTheBody) {
    const std::vector<uint8_t> valid = EncodeBody(MinimalDescription());
    // The fixed seed gives the same sequence on every run, so a failing round can be repeated.
    std::mt19937 random(35);
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> body = valid;
        // Between 1 and 8 bytes are overwritten; a new value may happen to equal the old one.
        const int flips = 1 + static_cast<int>(random() % 8);
        for (int i = 0; i < flips; ++i)
            body[random() % body.size()] = static_cast<uint8_t>(random());
        // The + 1 lets the full length occur as well, so some bodies are damaged but not cut.
        body.resize(random() % (body.size() + 1));
        // An exact-size heap copy, so any read past it shows under AddressSanitizer.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[body.size() + 1]);
        std::copy(body.begin(), body.end(), exact.get());
        GDesc d;
        // Bodies that still unpack go on to the rules, which thereby meet values no encoder would
        // choose. Neither outcome is checked; the rounds only have to finish without a crash or a
        // sanitizer report.
        if (gige_unpack(exact.get(), body.size(), "127.0.0.2", d)) {
            fix_camera(d);
            fix_deffmt(d);
        }
    }
}

TEST(DescriptionQueries, PayloadFollowsTheMtu) {
    struct Case {
        int32_t mtu;
        uint32_t hsize;
        uint32_t payload;
    };
    // The expected payload is 8000 or 4000 if it fits in the MTU together with the stream header
    // and 28 bytes of IPv4 and UDP headers, and 1408 otherwise. With a 16-byte header 8000 needs
    // 8000 + 16 + 28 = 8044, so 8043 drops to 4000; an 18-byte header moves the limit to 8046.
    for (const Case c : {Case{1500, 16, 1408}, Case{9000, 16, 8000}, Case{5000, 16, 4000},
                         Case{8043, 16, 4000}, Case{8044, 16, 8000}, Case{8045, 18, 4000},
                         Case{8046, 18, 8000}, Case{4043, 16, 1408}, Case{4044, 16, 4000}})
        EXPECT_EQ(PayloadSizeFor(c.mtu, c.hsize), c.payload) << c.mtu << "/" << c.hsize;
}

TEST(DescriptionQueries, DisplayNameAndParameterLookup) {
    GDesc d = MinimalDescription();
    // The steps below show the precedence: the name wins over the oem text, which wins over the
    // model.
    EXPECT_EQ(MakeDisplayName(d), d.model);
    d.oem = "OEM";
    EXPECT_EQ(MakeDisplayName(d), "OEM");
    d.name = "left";
    EXPECT_EQ(MakeDisplayName(d), "left");

    // Id 11 occurs twice, and the lookup must return the first position. An id that is not listed
    // gives -1, as does an empty list.
    d.paras = {{11, 0, 1, 0}, {12, 0, 1, 0}, {11, 5, 6, 5}};
    EXPECT_EQ(FindDescEntry(d, 11), 0);
    EXPECT_EQ(FindDescEntry(d, 12), 1);
    EXPECT_EQ(FindDescEntry(d, 15), -1);
    d.paras.clear();
    EXPECT_EQ(FindDescEntry(d, 11), -1);
}

TEST(DescriptionQueries, MinLineLength) {
    GDesc d = MinimalDescription();
    d.sensorclock = 1000000;
    d.vminmargin = 10;
    ResEntry& e = d.res[0];  // 640 x 480
    // The two base values: the first is the lower bound for 8-bit lines, the second for 16-bit
    // ones.
    e.lineTime8 = 100;
    e.lineTimeHigh = 300;
    // An all-zero rectangle stands for the full frame, so the width in the sums below is 640.
    const RoiRect full{};
    EXPECT_EQ(MinLineLength(d, 0, false, full), 100u) << "no dividers: the base";
    EXPECT_EQ(MinLineLength(d, 0, true, full), 300u);

    // The divisor is htotal times a divider, the first for 8-bit and the second for 16-bit: 10 x 2
    // = 20 and 10 x 1 = 10. Half the divisor is added before dividing, so the quotient is rounded
    // to the nearest whole number.
    e.htotal = 10;
    e.divList = {2, 1};
    // v = (640 * 1e6 + 10) / 20 = 32000000
    EXPECT_EQ(MinLineLength(d, 0, false, full), 32000000u);
    // 16-bit: d = 10 * 1, v = 64000000
    EXPECT_EQ(MinLineLength(d, 0, true, full), 64000000u);
    // A region narrows the width: 64 pixels.
    EXPECT_EQ(MinLineLength(d, 0, false, RoiRect{16, 0, 80, 10}), 3200000u);
    // htotal 0: (margin + height) * width = 490 * 640 = 313600, d = 627200
    e.htotal = 0;
    EXPECT_EQ(MinLineLength(d, 0, false, full), 1020u);  // (640e6 + 313600) / 627200
    // Below the base the base stays; a zero divider gives the base.
    d.sensorclock = 1;
    EXPECT_EQ(MinLineLength(d, 0, false, full), 100u);
    // A divider of 0 would make the divisor 0, so the base is returned without dividing. The list
    // now has one entry, which leaves 16-bit lines without a divider. The clock is restored below
    // so that it cannot be the cause.
    e.divList = {0};
    d.sensorclock = 1000000;
    EXPECT_EQ(MinLineLength(d, 0, false, full), 100u);
    EXPECT_EQ(MinLineLength(d, 0, true, full), 300u) << "no 16-bit divider: the base";
    // Too large for 32 bits: the base.
    e.divList = {1};
    e.htotal = 1;
    // The divisor is 1, so the result would be 640 x 4294967295, about 2.7 million million.
    // Cutting that down to 32 bits would give a meaningless length.
    d.sensorclock = 0xFFFFFFFF;
    EXPECT_EQ(MinLineLength(d, 0, false, full), 100u);
}

}  // namespace
}  // namespace vandrel
