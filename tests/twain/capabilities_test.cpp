// Capability negotiation: the whole table as the application reads it, the
// containers and FIX32 numbers it travels in, and what MSG_SET, MSG_RESET and
// unknown messages do.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "fakes/source_rig.h"
#include "twain/caps/capability_table.h"
#include "twain/protocol/fix32.h"

namespace vandrel::twain::testing {
namespace {

using Texts = std::vector<std::string>;

// A container the source built, read back as texts.
struct Decoded {
    // Starts with all zeros and no items, which is what a call that built no container leaves
    // behind. The two indexes are filled for an enumeration only.
    TW_UINT16 conType = 0;
    TW_UINT16 itemType = 0;
    Texts items;  // ONEVALUE: the value; RANGE: min, max, step, default, current
    TW_UINT32 currentIndex = 0;
    TW_UINT32 defaultIndex = 0;
};

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.5f", value);
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

// The bytes are copied out because items in a packed container start at offsets such as 2 or 6,
// which need not be aligned for the type.
std::string FixedText(const uint8_t* bytes) {
    TW_FIX32 fixed;
    std::memcpy(&fixed, bytes, sizeof fixed);
    return Number(Fix32ToDouble(fixed));
}

// Turns one item into the text the tables below compare. A frame becomes its four FIX32 numbers
// joined by commas, and a string ends at its terminator or after 34 bytes, whichever comes first.
// An unexpected type gives "?", which matches no expected value.
std::string ItemText(TW_UINT16 type, const uint8_t* bytes) {
    switch (type) {
        case TWTY_INT16: {
            int16_t v;
            std::memcpy(&v, bytes, 2);
            return std::to_string(v);
        }
        case TWTY_UINT16:
        case TWTY_BOOL: {
            uint16_t v;
            std::memcpy(&v, bytes, 2);
            return std::to_string(v);
        }
        case TWTY_INT32: {
            int32_t v;
            std::memcpy(&v, bytes, 4);
            return std::to_string(v);
        }
        case TWTY_FIX32:
            return FixedText(bytes);
        case TWTY_FRAME:
            return FixedText(bytes) + "," + FixedText(bytes + 4) + "," + FixedText(bytes + 8) +
                   "," + FixedText(bytes + 12);
        case TWTY_STR32:
            return std::string(reinterpret_cast<const char*>(bytes),
                               strnlen((const char*)bytes, 34));
        default:
            return "?";
    }
}

// Bytes one item takes up inside a container: a frame is four FIX32 numbers of 4 bytes, and a
// STR32 is always 34 bytes however short its text. The 16-bit types, TWTY_BOOL among them, fall to
// the default of 2.
size_t ContainerItemSize(TW_UINT16 type) {
    switch (type) {
        case TWTY_FRAME:
            return 16;
        case TWTY_STR32:
            return 34;
        case TWTY_FIX32:
        case TWTY_INT32:
            return 4;
        default:
            return 2;
    }
}

// Copies a value from an offset that may be unaligned; the caller makes sure the block reaches
// that far.
template <typename T>
T At(const uint8_t* bytes, size_t offset) {
    T value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

// Reads the block, checks it is exactly as large as its content, frees it.
Decoded Decode(win::GlobalMemory& memory, const TW_CAPABILITY& cap) {
    Decoded d;
    d.conType = cap.ConType;
    // Taken while the block still exists; it is compared below with the size worked out from the
    // content.
    const size_t size = memory.Size(cap.hContainer);
    const auto* bytes = static_cast<const uint8_t*>(memory.Lock(cap.hContainer));
    // A block that cannot be locked gives an answer with item type 0 and no items, so the caller's
    // comparisons fail.
    if (!bytes) return d;
    d.itemType = At<TW_UINT16>(bytes, 0);
    const size_t item = ContainerItemSize(d.itemType);
    size_t expected = 0;
    switch (cap.ConType) {
        // Reading all 32 bits shows how a 16-bit value was widened: a transfer count of -1 reads
        // as 65535 only when the upper half is zero.
        case TWON_ONEVALUE:
            // Items up to 32 bits are read as the whole 32-bit Item field.
            d.items.push_back(item <= 2 ? std::to_string(At<TW_UINT32>(bytes, 2))
                                        : ItemText(d.itemType, bytes + 2));
            // The Item field has at least 4 bytes, so a UINT16 makes a block of 2 + 4 = 6 bytes,
            // while a frame makes 2 + 16 = 18.
            expected = 2 + std::max<size_t>(item, 4);
            break;
        case TWON_RANGE:
            // The five 4-byte fields follow the item type at offsets 2, 6, 10, 14 and 18. They are
            // read as FIX32 whatever the item type says, which fits the ranges in this table.
            for (size_t field = 0; field < 5; ++field)
                d.items.push_back(FixedText(bytes + 2 + 4 * field));
            expected = sizeof(TW_RANGE);
            break;
        case TWON_ARRAY: {
            // Items start after the 2-byte type and the 4-byte count, so 35 capability numbers
            // make 6 + 70 = 76 bytes.
            const auto count = At<TW_UINT32>(bytes, 2);
            for (size_t i = 0; i < count; ++i)
                d.items.push_back(ItemText(d.itemType, bytes + 6 + i * item));
            expected = 6 + count * item;
            break;
        }
        case TWON_ENUMERATION: {
            // The count and the two indexes take 12 bytes after the type, so items start at 14.
            // The two halftone names make 14 + 68 = 82 bytes.
            const auto count = At<TW_UINT32>(bytes, 2);
            d.currentIndex = At<TW_UINT32>(bytes, 6);
            d.defaultIndex = At<TW_UINT32>(bytes, 10);
            for (size_t i = 0; i < count; ++i)
                d.items.push_back(ItemText(d.itemType, bytes + 14 + i * item));
            expected = 14 + count * item;
            break;
        }
    }
    // A mismatch is reported without leaving the function, so the block is still unlocked and
    // freed.
    EXPECT_EQ(size, expected) << "container " << cap.ConType;
    memory.Unlock(cap.hContainer);
    memory.Free(cap.hContainer);
    return d;
}

// Return code and condition code of one call. The answer stays empty when the call built no
// container.
struct CapCall {
    TW_UINT16 rc;
    TW_UINT16 cc;
    Decoded answer;
};

// Sends a message with no container of its own, so whatever hContainer holds afterwards came from
// the source. The condition code is fetched right after the call, because it describes the latest
// operation. Decode frees the block, as the application owns the containers it receives.
CapCall Ask(SourceRig& rig, TW_UINT16 capability, TW_UINT16 msg) {
    TW_CAPABILITY cap{capability, 0, nullptr};
    CapCall out;
    out.rc = rig.Call(DG_CONTROL, DAT_CAPABILITY, msg, &cap);
    out.cc = rig.Status();
    if (cap.hContainer) out.answer = Decode(rig.memory, cap);
    return out;
}

CapCall Set(SourceRig& rig, TW_UINT16 capability, TW_UINT16 itemType, const void* item,
            size_t itemBytes, TW_UINT16 conType = TWON_ONEVALUE, size_t blockBytes = 0) {
    // The block is built by OneValue whatever conType says; conType changes only the label the
    // source sees. blockBytes lets a test ask for a block of a given size.
    TW_CAPABILITY cap{capability, conType,
                      OneValue(rig.memory, itemType, item, itemBytes, blockBytes)};
    // Remembered before the call, so the check and the free below use the test's own block even if
    // the source were to change the field.
    const win::HGlobal block = cap.hContainer;
    CapCall out;
    out.rc = rig.Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap);
    out.cc = rig.Status();
    // Packed members are read by value: a reference to one would be misaligned.
    const TW_HANDLE kept = cap.hContainer;
    EXPECT_EQ(kept, block) << "the application keeps its container";
    EXPECT_EQ(rig.memory.LockCount(block), 0) << "unlocked again";
    // The source only reads the container of a MSG_SET, so freeing it stays with the application.
    rig.memory.Free(block);
    return out;
}

// Signed and unsigned words travel as the same 16 bits, so -1 is passed as 0xFFFF and the item
// type alone tells them apart.
CapCall SetWord(SourceRig& rig, TW_UINT16 capability, TW_UINT16 itemType, uint16_t value) {
    return Set(rig, capability, itemType, &value, sizeof value);
}

// The number sent is whole + frac / 65536, so 10 and 0 mean exactly 10.
CapCall SetFixed(SourceRig& rig, TW_UINT16 capability, TW_INT16 whole, TW_UINT16 frac) {
    const TW_FIX32 fixed{whole, frac};
    return Set(rig, capability, TWTY_FIX32, &fixed, sizeof fixed);
}

// Gives an empty text when no container came back, which is the expected "current value" of an
// unsupported capability.
std::string Current(SourceRig& rig, TW_UINT16 capability) {
    const CapCall call = Ask(rig, capability, MSG_GETCURRENT);
    return call.answer.items.empty() ? "" : call.answer.items[0];
}

TEST(Capabilities, TheWholeTableAsTheApplicationReadsIt) {
    // Bits of TWAIN's MSG_QUERYSUPPORT answer: 0x0D is get, get default and get current, and 0x1F
    // adds set and reset.
    constexpr TW_UINT32 ro = 0x0D, rw = 0x1F;
    // The bit depth has two rows because it answers under ICAP_BITDEPTH and under kBitDepthKey.
    // The transfer count is a signed -1 but reads as 65535, since its 16 bits are widened with
    // zeros. The lowest brightness and contrast read -999.99998 because -1000 turns into FIX32 one
    // step of 1/65536 too high.
    struct Row {
        TW_UINT16 cap;
        TW_UINT16 itemType;
        TW_UINT16 getContainer;
        TW_UINT32 operations;
        Texts items;        // the MSG_GET answer
        std::string value;  // the default, which is also the current value
    } rows[] = {
        {ICAP_PIXELFLAVOR, TWTY_UINT16, TWON_ENUMERATION, rw, {"0", "1"}, "0"},
        {ICAP_XFERMECH, TWTY_UINT16, TWON_ENUMERATION, rw, {"0", "1", "2"}, "0"},
        {ICAP_PLANARCHUNKY, TWTY_UINT16, TWON_ENUMERATION, ro, {"0"}, "0"},
        {ICAP_COMPRESSION, TWTY_UINT16, TWON_ENUMERATION, rw, {"0"}, "0"},
        {ICAP_MINIMUMWIDTH, TWTY_FIX32, TWON_ONEVALUE, ro, {"1"}, "1"},
        {ICAP_MINIMUMHEIGHT, TWTY_FIX32, TWON_ONEVALUE, ro, {"1"}, "1"},
        {ICAP_PHYSICALWIDTH, TWTY_FIX32, TWON_ONEVALUE, ro, {"8.5"}, "8.5"},
        {ICAP_PHYSICALHEIGHT, TWTY_FIX32, TWON_ONEVALUE, ro, {"11"}, "11"},
        {ICAP_UNITS, TWTY_UINT16, TWON_ENUMERATION, rw, {"0", "1", "5"}, "0"},
        {CAP_DEVICEONLINE, TWTY_BOOL, TWON_ONEVALUE, ro, {"1"}, "1"},
        {CAP_AUTOFEED, TWTY_BOOL, TWON_ONEVALUE, ro, {"0"}, "0"},
        {CAP_FEEDERLOADED, TWTY_BOOL, TWON_ONEVALUE, ro, {"0"}, "0"},
        {ICAP_AUTOBRIGHT, TWTY_BOOL, TWON_ONEVALUE, rw, {"0"}, "0"},
        {ICAP_BRIGHTNESS,
         TWTY_FIX32,
         TWON_RANGE,
         rw,
         {"-999.99998", "1000", "1000", "0", "0"},
         "0"},
        {ICAP_CONTRAST, TWTY_FIX32, TWON_RANGE, rw, {"-999.99998", "1000", "1000", "0", "0"}, "0"},
        {ICAP_HIGHLIGHT, TWTY_FIX32, TWON_RANGE, rw, {"0", "255", "1", "128", "128"}, "128"},
        {ICAP_ORIENTATION, TWTY_UINT16, TWON_ENUMERATION, rw, {"0"}, "0"},
        {ICAP_SHADOW, TWTY_FIX32, TWON_RANGE, rw, {"0", "255", "1", "128", "128"}, "128"},
        {ICAP_BITDEPTH, TWTY_UINT16, TWON_ENUMERATION, rw, {"24"}, "24"},
        {kBitDepthKey, TWTY_UINT16, TWON_ENUMERATION, rw, {"24"}, "24"},
        {ICAP_PIXELTYPE, TWTY_UINT16, TWON_ENUMERATION, rw, {"2", "2"}, "2"},
        {ICAP_BITDEPTHREDUCTION, TWTY_UINT16, TWON_ENUMERATION, rw, {"0", "1", "3"}, "0"},
        {ICAP_BITORDER, TWTY_UINT16, TWON_ENUMERATION, ro, {"1", "0"}, "1"},
        {ICAP_HALFTONES,
         TWTY_STR32,
         TWON_ENUMERATION,
         rw,
         {"FLOYD/STEINBURG", "ORDERED"},
         "FLOYD/STEINBURG"},
        {ICAP_THRESHOLD, TWTY_FIX32, TWON_RANGE, rw, {"0", "255", "1", "128", "128"}, "128"},
        {ICAP_FRAMES, TWTY_FRAME, TWON_ONEVALUE, rw, {"0,0,11,11"}, "0,0,11,11"},
        {ICAP_MAXFRAMES, TWTY_UINT16, TWON_ONEVALUE, ro, {"1"}, "1"},
        {ICAP_XNATIVERESOLUTION, TWTY_FIX32, TWON_ONEVALUE, ro, {"100"}, "100"},
        {ICAP_YNATIVERESOLUTION, TWTY_FIX32, TWON_ONEVALUE, ro, {"100"}, "100"},
        {CAP_XFERCOUNT, TWTY_INT16, TWON_ONEVALUE, rw, {"65535"}, "65535"},
        {ICAP_IMAGEFILEFORMAT, TWTY_UINT16, TWON_ENUMERATION, rw, {"2"}, "2"},
        {ICAP_UNDEFINEDIMAGESIZE, TWTY_BOOL, TWON_ONEVALUE, rw, {"0"}, "0"},
        {CAP_INDICATORS, TWTY_BOOL, TWON_ONEVALUE, rw, {"1"}, "1"},
        {CAP_UICONTROLLABLE, TWTY_BOOL, TWON_ONEVALUE, ro, {"1"}, "1"},
        {ICAP_SUPPORTEDSIZES, TWTY_UINT16, TWON_ENUMERATION, rw, {"3"}, "3"},
    };
    // One rig serves all rows. That works because the loop never sets a value, so each capability
    // is still at its default when its row comes up.
    SourceRig rig;
    size_t listed = 0;
    for (const Row& row : rows) {
        const std::string name = "capability " + std::to_string(row.cap);
        const CapCall get = Ask(rig, row.cap, MSG_GET);
        EXPECT_EQ(get.rc, TWRC_SUCCESS) << name;
        EXPECT_EQ(get.cc, TWCC_SUCCESS) << name;
        EXPECT_EQ(get.answer.conType, row.getContainer) << name;
        EXPECT_EQ(get.answer.itemType, row.itemType) << name;
        EXPECT_EQ(get.answer.items, row.items) << name;
        // Both indexes are 0 because each enumeration in the table lists its default first.
        if (row.getContainer == TWON_ENUMERATION) {
            EXPECT_EQ(get.answer.currentIndex, 0u) << name;
            EXPECT_EQ(get.answer.defaultIndex, 0u) << name;
        }
        // These two always answer with a single value, even where MSG_GET gives an enumeration or
        // a range.
        for (TW_UINT16 msg : {MSG_GETCURRENT, MSG_GETDEFAULT}) {
            const CapCall one = Ask(rig, row.cap, msg);
            EXPECT_EQ(one.rc, TWRC_SUCCESS) << name;
            EXPECT_EQ(one.answer.conType, TWON_ONEVALUE) << name;
            EXPECT_EQ(one.answer.itemType, row.itemType) << name;
            EXPECT_EQ(one.answer.items, Texts{row.value}) << name << " message " << msg;
        }
        // The operations come as one INT32, so the text is "13" for a read-only capability and
        // "31" for a writable one.
        const CapCall query = Ask(rig, row.cap, MSG_QUERYSUPPORT);
        EXPECT_EQ(query.rc, TWRC_SUCCESS) << name;
        EXPECT_EQ(query.answer.conType, TWON_ONEVALUE) << name;
        EXPECT_EQ(query.answer.itemType, TWTY_INT32) << name;
        EXPECT_EQ(query.answer.items, Texts{std::to_string(row.operations)}) << name;
        const CapCall reset = Ask(rig, row.cap, MSG_RESET);
        // A capability that cannot be set cannot be reset either. Reset comes last in the row,
        // after the values have been read.
        EXPECT_EQ(reset.cc, row.operations == rw ? TWCC_SUCCESS : TWCC_CAPBADOPERATION) << name;
        // kBitDepthKey repeats ICAP_BITDEPTH and is not counted. That leaves 34 rows, and
        // CAP_SUPPORTEDCAPS, which has its own test, makes 35.
        if (row.cap != kBitDepthKey) ++listed;
    }
    EXPECT_EQ(listed + 1, kSupportedCapabilities) << "every listed capability but the list itself";
}

TEST(Capabilities, SupportedCapabilitiesNameTheTable) {
    SourceRig rig;
    // The list has no separate current or default form: all three messages return the same array.
    for (TW_UINT16 msg : {MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT}) {
        const CapCall call = Ask(rig, CAP_SUPPORTEDCAPS, msg);
        EXPECT_EQ(call.rc, TWRC_SUCCESS);
        EXPECT_EQ(call.answer.conType, TWON_ARRAY);
        EXPECT_EQ(call.answer.itemType, TWTY_UINT16);
        // Fatal on a wrong size, because the lines below index up to item 34.
        ASSERT_EQ(call.answer.items.size(), 35u);
        // The first three and the last two items pin the order in which the list is sent.
        EXPECT_EQ(call.answer.items[0], std::to_string(0x1005));
        EXPECT_EQ(call.answer.items[1], std::to_string(0x111F));
        EXPECT_EQ(call.answer.items[2], std::to_string(0x0103));
        EXPECT_EQ(call.answer.items[33], std::to_string(0x100E));
        EXPECT_EQ(call.answer.items[34], std::to_string(0x1122));
    }
    EXPECT_EQ(Ask(rig, CAP_SUPPORTEDCAPS, MSG_QUERYSUPPORT).answer.items, Texts{"13"});
    // Every listed capability answers, and the table holds nothing unlisted.
    CapabilityTable table;
    for (TW_UINT16 id : kSupportedCapabilityList) {
        // The table stores the bit depth under its own key, so looking it up by the listed number
        // would miss the record that is meant here.
        const TW_UINT16 key = id == ICAP_BITDEPTH ? kBitDepthKey : id;
        EXPECT_NE(table.Find(key), nullptr) << id;
    }
    size_t filled = 0;
    // An empty slot has capability 0, and each filled one adds 1. All 35 listed keys were found
    // above, so exactly 35 filled slots leave no room for an unlisted one, and 3 of the 38 stay
    // empty.
    for (const CapabilityRecord& record : table.slots()) filled += record.capability != 0;
    EXPECT_EQ(filled, 35u);
    EXPECT_EQ(table.slots().size(), 38u);
}

TEST(Capabilities, Fix32FollowsTheProtocolsRounding) {
    // Exact negatives come out one step of 1/65536 too high: -1000 becomes -1000 + 1/65536, and
    // -0.5 becomes -1 + 0x8001/65536. The fraction is always added to the whole part, also below
    // zero. A number too large for the format, such as 1e9, stops at the largest one.
    struct Row {
        double value;
        TW_INT16 whole;
        TW_UINT16 frac;
    } rows[] = {
        {0, 0, 0},          {1000, 1000, 0}, {8.5, 8, 0x8000},     {-1000, -1000, 1},
        {-0.5, -1, 0x8001}, {255, 255, 0},   {1e9, 32767, 0xFFFF},
    };
    for (const Row& row : rows) {
        const TW_FIX32 fixed = FloatToFix32(row.value);
        EXPECT_EQ(fixed.Whole, row.whole) << row.value;
        EXPECT_EQ(fixed.Frac, row.frac) << row.value;
    }
    // Converting back does not undo that step, which is why the application reads -999.99998 and
    // not -1000.
    EXPECT_DOUBLE_EQ(Fix32ToDouble({-1000, 1}), -1000 + 1 / 65536.0);
    EXPECT_DOUBLE_EQ(Fix32ToDouble({8, 0x8000}), 8.5);
}

TEST(Capabilities, SetAcceptsOnlyAllowedValues) {
    const uint16_t one = 1, thirty = 30, minusOne = 0xFFFF;
    // `item` holds the raw bytes as an application would send them, and `current` is the value
    // read afterwards. For a refused set that is the default, so a refusal must leave the value
    // untouched.
    struct Row {
        const char* what;
        TW_UINT16 cap;
        TW_UINT16 itemType;
        std::vector<uint8_t> item;
        TW_UINT16 cc;
        std::string current;  // afterwards
    };
    // Low byte first, then two zero bytes, so that the item fills the whole 4-byte Item field.
    auto word = [](uint16_t v) {
        return std::vector<uint8_t>{uint8_t(v & 0xFF), uint8_t(v >> 8), 0, 0};
    };
    auto fixed = [](TW_INT16 whole, TW_UINT16 frac) {
        std::vector<uint8_t> out(4);
        const TW_FIX32 f{whole, frac};
        std::memcpy(out.data(), &f, 4);
        return out;
    };
    // Padded with zeros to the full 34 bytes, so the text is terminated and the item has its
    // proper size.
    auto text = [](const char* t) {
        std::vector<uint8_t> out(34, 0);
        std::memcpy(out.data(), t, std::strlen(t));
        return out;
    };
    // Goes through FloatToFix32 like the source's own numbers; four of them in the order left,
    // top, right, bottom make the 16 bytes.
    auto frame = [&](double l, double t, double r, double b) {
        std::vector<uint8_t> out;
        for (double v : {l, t, r, b}) {
            const TW_FIX32 f = FloatToFix32(v);
            const auto* p = reinterpret_cast<const uint8_t*>(&f);
            out.insert(out.end(), p, p + 4);
        }
        return out;
    };
    // Range values must lie on a step, with a tolerance of 1/65536. Brightness has steps of 1000,
    // so 0 and 1000 pass and 500 does not. The minimum passes as -1000 + 1/65536, the form in
    // which it was sent, but 2/65536 above -1000 is refused. A threshold of 254 + 65535/65536 is
    // one such step below 255 and is stored as 255.
    const Row rows[] = {
        {"transfer count 1", CAP_XFERCOUNT, TWTY_INT16, word(one), TWCC_SUCCESS, "1"},
        {"transfer count 30", CAP_XFERCOUNT, TWTY_INT16, word(thirty), TWCC_BADVALUE, "65535"},
        {"transfer count -1", CAP_XFERCOUNT, TWTY_INT16, word(minusOne), TWCC_SUCCESS, "65535"},
        {"transfer count in a UINT16 container", CAP_XFERCOUNT, TWTY_UINT16, word(one),
         TWCC_BADVALUE, "65535"},
        {"transfer mechanism memory", ICAP_XFERMECH, TWTY_UINT16, word(TWSX_MEMORY), TWCC_SUCCESS,
         "2"},
        {"units pixels", ICAP_UNITS, TWTY_UINT16, word(TWUN_PIXELS), TWCC_SUCCESS, "5"},
        {"units 2", ICAP_UNITS, TWTY_UINT16, word(2), TWCC_BADVALUE, "0"},
        {"bit depth 24", ICAP_BITDEPTH, TWTY_UINT16, word(24), TWCC_SUCCESS, "24"},
        {"bit depth 8", ICAP_BITDEPTH, TWTY_UINT16, word(8), TWCC_BADVALUE, "24"},
        {"brightness 1000", ICAP_BRIGHTNESS, TWTY_FIX32, fixed(1000, 0), TWCC_SUCCESS, "1000"},
        {"brightness back to its default 0", ICAP_BRIGHTNESS, TWTY_FIX32, fixed(0, 0), TWCC_SUCCESS,
         "0"},
        {"brightness 500, between steps", ICAP_BRIGHTNESS, TWTY_FIX32, fixed(500, 0), TWCC_BADVALUE,
         "0"},
        {"brightness 1000 and a step", ICAP_BRIGHTNESS, TWTY_FIX32, fixed(2000, 0), TWCC_BADVALUE,
         "0"},
        {"brightness minimum as the source sent it", ICAP_BRIGHTNESS, TWTY_FIX32, fixed(-1000, 1),
         TWCC_SUCCESS, "-999.99998"},
        {"brightness 2/65536 above the minimum", ICAP_BRIGHTNESS, TWTY_FIX32, fixed(-1000, 2),
         TWCC_BADVALUE, "0"},
        {"threshold 37", ICAP_THRESHOLD, TWTY_FIX32, fixed(37, 0), TWCC_SUCCESS, "37"},
        {"threshold 37.5", ICAP_THRESHOLD, TWTY_FIX32, fixed(37, 0x8000), TWCC_BADVALUE, "128"},
        {"threshold 256", ICAP_THRESHOLD, TWTY_FIX32, fixed(256, 0), TWCC_BADVALUE, "128"},
        {"threshold -1", ICAP_THRESHOLD, TWTY_FIX32, fixed(-1, 0), TWCC_BADVALUE, "128"},
        {"threshold a hair under 255", ICAP_THRESHOLD, TWTY_FIX32, fixed(254, 0xFFFF), TWCC_SUCCESS,
         "255"},
        {"halftone ORDERED", ICAP_HALFTONES, TWTY_STR32, text("ORDERED"), TWCC_SUCCESS, "ORDERED"},
        {"halftone unknown", ICAP_HALFTONES, TWTY_STR32, text("ORDER"), TWCC_BADVALUE,
         "FLOYD/STEINBURG"},
        {"frames as listed", ICAP_FRAMES, TWTY_FRAME, frame(0, 0, 11, 11), TWCC_SUCCESS,
         "0,0,11,11"},
        {"frames elsewhere", ICAP_FRAMES, TWTY_FRAME, frame(1, 0, 11, 11), TWCC_BADVALUE,
         "0,0,11,11"},
        {"undefined image size TRUE", ICAP_UNDEFINEDIMAGESIZE, TWTY_BOOL, word(kTrue), TWCC_SUCCESS,
         "1"},
        {"a read-only capability", CAP_DEVICEONLINE, TWTY_BOOL, word(kFalse), TWCC_CAPBADOPERATION,
         "1"},
        {"the feeder is never loaded", CAP_FEEDERLOADED, TWTY_BOOL, word(kTrue),
         TWCC_CAPBADOPERATION, "0"},
        {"an unsupported capability", ICAP_XRESOLUTION, TWTY_FIX32, fixed(100, 0),
         TWCC_CAPUNSUPPORTED, ""},
    };
    for (const Row& row : rows) {
        // A new rig for each row, so every set starts from the defaults and no row sees the value
        // of an earlier one.
        SourceRig rig;
        const CapCall set = Set(rig, row.cap, row.itemType, row.item.data(), row.item.size());
        EXPECT_EQ(set.rc, row.cc == TWCC_SUCCESS ? TWRC_SUCCESS : TWRC_FAILURE) << row.what;
        EXPECT_EQ(set.cc, row.cc) << row.what;
        EXPECT_EQ(Current(rig, row.cap), row.current) << row.what;
    }
}

TEST(Capabilities, SetReadsOnlyAOneValueThatItsBlockHolds) {
    SourceRig rig;
    const uint16_t one = 1;
    // The blocks labelled as other containers are larger than a one-value block, so it is the
    // container type that gets them refused. With 5 bytes the 16-bit number itself would fit, but
    // the 4-byte Item field would not: 2 + 4 = 6 bytes are required.
    struct Row {
        const char* what;
        TW_UINT16 conType;
        size_t blockBytes;
        TW_UINT16 cc;
    } rows[] = {
        {"one value", TWON_ONEVALUE, 6, TWCC_SUCCESS},
        {"an enumeration", TWON_ENUMERATION, 20, TWCC_BADVALUE},
        {"an array", TWON_ARRAY, 20, TWCC_BADVALUE},
        {"a range", TWON_RANGE, sizeof(TW_RANGE), TWCC_BADVALUE},
        {"a block without the item's last bytes", TWON_ONEVALUE, 5, TWCC_BADVALUE},
        {"a block of the item type alone", TWON_ONEVALUE, 2, TWCC_BADVALUE},
    };
    for (const Row& row : rows) {
        const CapCall set =
            Set(rig, CAP_XFERCOUNT, TWTY_INT16, &one, 2, row.conType, row.blockBytes);
        EXPECT_EQ(set.cc, row.cc) << row.what;
        // Puts the count back to its default, so the value accepted in one row does not carry over
        // to the next.
        ASSERT_EQ(Ask(rig, CAP_XFERCOUNT, MSG_RESET).rc, TWRC_SUCCESS);
    }
    const char text[] = "ORDERED";
    // The text and its terminator need only 8 bytes and would fit in the 20, yet the set is
    // refused because the item size depends on the type and not on the text.
    EXPECT_EQ(Set(rig, ICAP_HALFTONES, TWTY_STR32, text, sizeof text, TWON_ONEVALUE, 2 + 20).cc,
              TWCC_BADVALUE)
        << "a text item is 34 bytes";
    // A text item without its terminator is read to 32 characters, no further.
    std::vector<char> unterminated(34, 'X');
    // The 34 bytes are all there, so the size check passes and the refusal comes from the text,
    // which matches neither listed name.
    EXPECT_EQ(Set(rig, ICAP_HALFTONES, TWTY_STR32, unterminated.data(), 34).cc, TWCC_BADVALUE);
    // Built by hand instead of through Set, which would lock and free a real block afterwards.
    TW_CAPABILITY garbage{CAP_XFERCOUNT, TWON_ONEVALUE, reinterpret_cast<TW_HANDLE>(0x1234)};
    EXPECT_EQ(rig.Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &garbage), TWRC_FAILURE);
    EXPECT_EQ(rig.Status(), TWCC_BADVALUE) << "a handle that names no block";
}

TEST(Capabilities, ResetRestoresTheDefault) {
    SourceRig rig;
    const uint16_t three = 3;
    // These are fatal on failure, because a reset proves nothing unless the values have first left
    // their defaults.
    ASSERT_EQ(SetWord(rig, CAP_XFERCOUNT, TWTY_INT16, three).rc, TWRC_SUCCESS);
    ASSERT_EQ(SetFixed(rig, ICAP_SHADOW, 10, 0).rc, TWRC_SUCCESS);
    ASSERT_EQ(SetWord(rig, ICAP_PIXELFLAVOR, TWTY_UINT16, TWPF_VANILLA).rc, TWRC_SUCCESS);
    // TWPF_VANILLA is the second item of the enumeration, so setting it moves the current index
    // from 0 to 1.
    EXPECT_EQ(Ask(rig, ICAP_PIXELFLAVOR, MSG_GET).answer.currentIndex, 1u);

    const CapCall reset = Ask(rig, CAP_XFERCOUNT, MSG_RESET);
    // A reset does two things, both checked here: it answers with the default as a one-value
    // container, and it changes the current value that later calls read.
    EXPECT_EQ(reset.rc, TWRC_SUCCESS);
    EXPECT_EQ(reset.answer.conType, TWON_ONEVALUE);
    EXPECT_EQ(reset.answer.items, Texts{"65535"}) << "-1 widened with zeros";
    EXPECT_EQ(Current(rig, CAP_XFERCOUNT), "65535");
    EXPECT_EQ(Ask(rig, ICAP_SHADOW, MSG_RESET).answer.items, Texts{"128"});
    // The last two items of a range are default and current; after the reset both are 128 again
    // instead of 128 and 10.
    EXPECT_EQ(Ask(rig, ICAP_SHADOW, MSG_GET).answer.items, (Texts{"0", "255", "1", "128", "128"}));
    // The answer is not needed here; the next line checks that the current index went back to the
    // first item.
    Ask(rig, ICAP_PIXELFLAVOR, MSG_RESET);
    EXPECT_EQ(Ask(rig, ICAP_PIXELFLAVOR, MSG_GET).answer.currentIndex, 0u);
}

TEST(Capabilities, ValuesOutliveTheConnection) {
    SourceRig rig;
    // The source is opened first, so that the MSG_CLOSEDS below has a connection to close.
    rig.ToState(4);
    ASSERT_EQ(SetWord(rig, ICAP_XFERMECH, TWTY_UINT16, TWSX_FILE).rc, TWRC_SUCCESS);
    ASSERT_EQ(rig.Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr), TWRC_SUCCESS);
    rig.Open();
    // "1" is TWSX_FILE. A table rebuilt on opening would answer with the default "0".
    EXPECT_EQ(Current(rig, ICAP_XFERMECH), "1");
}

TEST(Capabilities, UnknownMessagesAndCapabilitiesFail) {
    SourceRig rig;
    // Real TWAIN messages that mean nothing for a capability. ICAP_XFERMECH itself is supported,
    // so the refusal has to come from the message.
    for (TW_UINT16 msg : {MSG_GETFIRST, MSG_GETNEXT, MSG_NULL, MSG_OPENDS}) {
        TW_CAPABILITY cap{ICAP_XFERMECH, 0, nullptr};
        EXPECT_EQ(rig.Call(DG_CONTROL, DAT_CAPABILITY, msg, &cap), TWRC_FAILURE) << msg;
        const TW_HANDLE built = cap.hContainer;
        EXPECT_EQ(built, nullptr) << "nothing built";
        EXPECT_EQ(rig.Status(), TWCC_CAPBADOPERATION) << msg;
    }
    EXPECT_EQ(Ask(rig, ICAP_XRESOLUTION, MSG_GET).cc, TWCC_CAPUNSUPPORTED);
    EXPECT_EQ(Ask(rig, ICAP_XRESOLUTION, MSG_QUERYSUPPORT).cc, TWCC_CAPUNSUPPORTED);
    // Capability 0 names an empty slot: no operation, and it says so.
    EXPECT_EQ(Ask(rig, 0, MSG_GET).cc, TWCC_CAPBADOPERATION);
    EXPECT_EQ(Ask(rig, 0, MSG_QUERYSUPPORT).answer.items, Texts{"0"});
    // Ask sends no container here, and a bad container would give TWCC_BADVALUE. The code expected
    // shows that the read-only check comes before the container is read.
    EXPECT_EQ(Ask(rig, ICAP_PLANARCHUNKY, MSG_SET).cc, TWCC_CAPBADOPERATION);
}

TEST(Capabilities, OldProtocolApplicationsSeeBadCap) {
    // Old means major version 1 with a minor below 6. 0.9 is lower still but is not treated as
    // old, so the major number must be exactly 1.
    struct Row {
        TW_UINT16 major, minor;
        bool old;
    } rows[] = {{1, 5, true},  {1, 0, true},  {0, 9, false}, {1, 6, false},
                {1, 9, false}, {2, 4, false}, {2, 5, false}};
    for (const Row& row : rows) {
        SourceRig rig;
        // Set before ToState(4), because the source learns the application's version from the
        // identity passed while it is opened.
        rig.application.ProtocolMajor = row.major;
        rig.application.ProtocolMinor = row.minor;
        rig.ToState(4);
        const std::string version = std::to_string(row.major) + "." + std::to_string(row.minor);
        // An old application gets TWCC_BADCAP in place of the codes above 12: unsupported is 13
        // and bad operation is 14.
        EXPECT_EQ(Ask(rig, ICAP_XRESOLUTION, MSG_GET).cc,
                  row.old ? TWCC_BADCAP : TWCC_CAPUNSUPPORTED)
            << version;
        EXPECT_EQ(Ask(rig, CAP_DEVICEONLINE, MSG_RESET).cc,
                  row.old ? TWCC_BADCAP : TWCC_CAPBADOPERATION)
            << version;
        // TWCC_BADVALUE is 10, so it reaches old and new applications alike. 30 is a transfer
        // count the source refuses.
        EXPECT_EQ(SetWord(rig, CAP_XFERCOUNT, TWTY_INT16, 30).cc, TWCC_BADVALUE)
            << "codes up to 12 stay; " << version;
    }
}

TEST(Capabilities, ContainerThatCannotBeAllocatedIsLowMemory) {
    SourceRig rig;
    rig.memory.FailAllocations(true);
    // One capability for each kind of container: an array, an enumeration, a range and a single
    // value, so each way of building one meets the failed allocation.
    for (TW_UINT16 cap : {CAP_SUPPORTEDCAPS, ICAP_XFERMECH, ICAP_BRIGHTNESS, CAP_INDICATORS}) {
        // The handle starts as a value that is not null, so finding null afterwards proves that
        // the source cleared it. An application must not be left with a handle it might try to
        // free.
        TW_CAPABILITY request{cap, 0, reinterpret_cast<TW_HANDLE>(0x99)};
        EXPECT_EQ(rig.Call(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &request), TWRC_FAILURE) << cap;
        const TW_HANDLE built = request.hContainer;
        EXPECT_EQ(built, nullptr) << cap;
        EXPECT_EQ(rig.Status(), TWCC_LOWMEMORY) << cap;
    }
    // No block is left behind by the failed calls.
    EXPECT_EQ(rig.memory.LiveBlocks(), 0u);
}

}  // namespace
}  // namespace vandrel::twain::testing
