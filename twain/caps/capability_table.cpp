/*
 * Builds the source's capability records and finds them by key. Small helpers pack typed values
 * into byte lists, and Record combines these lists with a type, a container and an operation set.
 * The constructor fills the slots through these helpers, with each current value starting as its
 * default. Find then hands out pointers into the slots, through which a negotiation changes the
 * current values.
 */
#include "twain/caps/capability_table.h"

#include <cstring>
#include <initializer_list>
#include <string>

namespace vandrel::twain {
namespace {

using Bytes = std::vector<uint8_t>;

// Appends the value's bytes as they lie in memory, so T must be trivially copyable. An array binds
// by reference and is appended whole, which Texts relies on.
template <typename T>
void Append(Bytes& out, const T& value) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof value);
}

// Values packed in their natural form.
template <typename T>
Bytes Packed(std::initializer_list<T> values) {
    Bytes out;
    for (const T& v : values) Append(out, v);
    return out;
}

Bytes Words(std::initializer_list<uint16_t> values) {
    return Packed(values);
}

Bytes Floats(std::initializer_list<float> values) {
    return Packed(values);
}

// Each text fills a 34-byte slot, the item size of TWTY_STR32. At most 33 characters are copied
// into the zeroed slot, so a terminator always remains: "ORDERED" takes 7 bytes and leaves 27
// zeros.
Bytes Texts(std::initializer_list<const char*> values) {
    Bytes out;
    for (const char* v : values) {
        char slot[34] = {};
        std::strncpy(slot, v, sizeof slot - 1);
        Append(out, slot);
    }
    return out;
}

CapabilityRecord Record(TW_UINT16 capability, TW_UINT16 itemType, TW_UINT16 getContainer,
                        TW_UINT32 operations, Bytes values, Bytes defaults) {
    CapabilityRecord r;
    r.capability = capability;
    r.itemType = itemType;
    r.getContainer = getContainer;
    // One value is the usual answer to the current, default and reset messages; SupportedCaps
    // replaces it afterwards.
    r.currentContainer = TWON_ONEVALUE;
    r.operations = operations;
    r.values = std::move(values);
    // The copy into current must come before the move below, which empties the parameter.
    r.current = defaults;
    r.defaults = std::move(defaults);
    return r;
}

// 16-bit enumerations and one-values: the list and the default.
CapabilityRecord Enum16(TW_UINT16 capability, TW_UINT32 operations,
                        std::initializer_list<uint16_t> values, uint16_t fallback) {
    return Record(capability, TWTY_UINT16, TWON_ENUMERATION, operations, Words(values),
                  Words({fallback}));
}

// The container is a single value, so MSG_GET returns the current state and not the list of
// allowed ones.
CapabilityRecord Bool(TW_UINT16 capability, TW_UINT32 operations,
                      std::initializer_list<uint16_t> values, uint16_t fallback) {
    return Record(capability, TWTY_BOOL, TWON_ONEVALUE, operations, Words(values),
                  Words({fallback}));
}

// A constant: its only allowed value is also its default, and the read-only set keeps MSG_SET and
// MSG_RESET out.
CapabilityRecord FixedOne(TW_UINT16 capability, float value) {
    return Record(capability, TWTY_FIX32, TWON_ONEVALUE, kReadOnly, Floats({value}),
                  Floats({value}));
}

// Here the values list holds exactly three floats in the order min, max, step, not a list of
// allowed values. Brightness with -1000, 1000, 1000 thus describes the values -1000, 0 and 1000.
CapabilityRecord FixedRange(TW_UINT16 capability, float min, float max, float step,
                            float fallback) {
    return Record(capability, TWTY_FIX32, TWON_RANGE, kSettable, Floats({min, max, step}),
                  Floats({fallback}));
}

CapabilityRecord SupportedCaps() {
    Bytes list;
    for (TW_UINT16 id : kSupportedCapabilityList) Append(list, id);
    // The same list serves as the allowed, default and current values.
    CapabilityRecord r = Record(CAP_SUPPORTEDCAPS, TWTY_UINT16, TWON_ARRAY, kReadOnly, list, list);
    // With an array here, AnswerValues returns the whole list; a one-value container would carry
    // just its first id.
    r.currentContainer = TWON_ARRAY;
    return r;
}

CapabilityRecord TransferCount() {
    // The allowed counts are -1 and 1 to 25, 26 items in 52 bytes; 0 is not among them.
    Bytes values = Packed<int16_t>({-1});
    for (int16_t n = 1; n <= 25; ++n) Append(values, n);
    return Record(CAP_XFERCOUNT, TWTY_INT16, TWON_ONEVALUE, kSettable, std::move(values),
                  Packed<int16_t>({-1}));
}

// The page is 8.5 by 11 inches; the frame's bottom edge is the page's height.
CapabilityRecord Frames() {
    // The four floats form one 16-byte item, so the record allows a single frame, which is also
    // its default.
    const Bytes frame = Floats({0, 0, 11, 11});
    return Record(ICAP_FRAMES, TWTY_FRAME, TWON_ONEVALUE, kSettable, frame, frame);
}

}  // namespace

// The ids as an application sees them, in the order of the CAP_SUPPORTEDCAPS answer. Bit depth
// appears under ICAP_BITDEPTH here, while its record is kept under kBitDepthKey. A capability
// added to the table needs its entry here too, or applications are not told of it.
const std::array<TW_UINT16, kSupportedCapabilities> kSupportedCapabilityList = {
    CAP_SUPPORTEDCAPS,
    ICAP_PIXELFLAVOR,
    ICAP_XFERMECH,
    ICAP_PLANARCHUNKY,
    ICAP_COMPRESSION,
    ICAP_PHYSICALWIDTH,
    ICAP_PHYSICALHEIGHT,
    ICAP_MINIMUMHEIGHT,
    ICAP_MINIMUMWIDTH,
    ICAP_UNITS,
    CAP_DEVICEONLINE,
    CAP_AUTOFEED,
    CAP_FEEDERLOADED,
    ICAP_AUTOBRIGHT,
    ICAP_BRIGHTNESS,
    ICAP_CONTRAST,
    ICAP_HIGHLIGHT,
    ICAP_ORIENTATION,
    ICAP_SHADOW,
    ICAP_BITDEPTH,
    ICAP_PIXELTYPE,
    ICAP_BITDEPTHREDUCTION,
    ICAP_BITORDER,
    ICAP_HALFTONES,
    ICAP_THRESHOLD,
    ICAP_FRAMES,
    ICAP_MAXFRAMES,
    ICAP_XNATIVERESOLUTION,
    ICAP_YNATIVERESOLUTION,
    CAP_XFERCOUNT,
    ICAP_IMAGEFILEFORMAT,
    ICAP_UNDEFINEDIMAGESIZE,
    CAP_INDICATORS,
    CAP_UICONTROLLABLE,
    ICAP_SUPPORTEDSIZES,
};

// The slots need not follow the order of kSupportedCapabilityList, since records are found by key;
// the minimum and physical sizes, for example, are ordered differently in the two.
CapabilityTable::CapabilityTable()
    : slots_{{
          SupportedCaps(),
          Enum16(ICAP_PIXELFLAVOR, kSettable, {TWPF_CHOCOLATE, TWPF_VANILLA}, TWPF_CHOCOLATE),
          Enum16(ICAP_XFERMECH, kSettable, {TWSX_NATIVE, TWSX_FILE, TWSX_MEMORY}, TWSX_NATIVE),
          Enum16(ICAP_PLANARCHUNKY, kReadOnly, {TWPC_CHUNKY}, TWPC_CHUNKY),
          Enum16(ICAP_COMPRESSION, kSettable, {TWCP_NONE}, TWCP_NONE),
          FixedOne(ICAP_MINIMUMWIDTH, 1),
          FixedOne(ICAP_MINIMUMHEIGHT, 1),
          FixedOne(ICAP_PHYSICALWIDTH, 8.5f),
          FixedOne(ICAP_PHYSICALHEIGHT, 11),
          Enum16(ICAP_UNITS, kSettable, {TWUN_INCHES, TWUN_CENTIMETERS, TWUN_PIXELS}, TWUN_INCHES),
          Bool(CAP_DEVICEONLINE, kReadOnly, {kTrue, kFalse}, kTrue),
          Bool(CAP_AUTOFEED, kReadOnly, {kTrue, kFalse}, kFalse),
          Bool(CAP_FEEDERLOADED, kReadOnly, {kFalse, kTrue}, kFalse),
          Bool(ICAP_AUTOBRIGHT, kSettable, {kTrue, kFalse}, kFalse),
          FixedRange(ICAP_BRIGHTNESS, -1000, 1000, 1000, 0),
          FixedRange(ICAP_CONTRAST, -1000, 1000, 1000, 0),
          FixedRange(ICAP_HIGHLIGHT, 0, 255, 1, 128),
          Enum16(ICAP_ORIENTATION, kSettable, {TWOR_ROT0}, TWOR_ROT0),
          FixedRange(ICAP_SHADOW, 0, 255, 1, 128),
          Enum16(kBitDepthKey, kSettable, {24}, 24),
          Enum16(ICAP_PIXELTYPE, kSettable, {TWPT_RGB, TWPT_RGB}, TWPT_RGB),
          Enum16(ICAP_BITDEPTHREDUCTION, kSettable, {TWBR_THRESHOLD, TWBR_HALFTONE, TWBR_DIFFUSION},
                 TWBR_THRESHOLD),
          Enum16(ICAP_BITORDER, kReadOnly, {TWBO_MSBFIRST, TWBO_LSBFIRST}, TWBO_MSBFIRST),
          FixedRange(ICAP_THRESHOLD, 0, 255, 1, 128),
          Record(ICAP_HALFTONES, TWTY_STR32, TWON_ENUMERATION, kSettable,
                 Texts({"FLOYD/STEINBURG", "ORDERED"}), Texts({"FLOYD/STEINBURG"})),
          Frames(),
          Record(ICAP_MAXFRAMES, TWTY_UINT16, TWON_ONEVALUE, kReadOnly, Words({1}), Words({1})),
          FixedOne(ICAP_XNATIVERESOLUTION, 100),
          FixedOne(ICAP_YNATIVERESOLUTION, 100),
          TransferCount(),
          Enum16(ICAP_IMAGEFILEFORMAT, kSettable, {TWFF_BMP}, TWFF_BMP),
          Bool(ICAP_UNDEFINEDIMAGESIZE, kSettable, {kFalse, kTrue}, kFalse),
          Bool(CAP_INDICATORS, kSettable, {kTrue, kFalse}, kTrue),
          Bool(CAP_UICONTROLLABLE, kReadOnly, {kTrue, kFalse}, kTrue),
          Enum16(ICAP_SUPPORTEDSIZES, kSettable, {TWSS_USLETTER}, TWSS_USLETTER),
      }} {}

// Scans the slots and returns a pointer into the table, so changes through it last as long as the
// table does. An unknown key gives null, and so does plain ICAP_BITDEPTH, which callers must first
// translate to kBitDepthKey.
CapabilityRecord* CapabilityTable::Find(TW_UINT16 key) {
    for (CapabilityRecord& record : slots_)
        if (record.capability == key) return &record;
    return nullptr;
}

}  // namespace vandrel::twain
