/*
 * Fills the model table and answers lookups in it. RegisterModel takes the first free slot, sets
 * flags, counts and pixel format, and lets SetModelBitDepth derive the rest. Lookups go by USB ids
 * or by the address of the public record, so entries must stay where they are. Registration has to
 * finish before other threads read, as nothing here locks.
 */
#include "api/models/model_table.h"

#include <algorithm>

#include "api/models/lens_table.h"
#include "api/models/model_table_rows.h"
#include "isp/output/yuv_tables.h"

namespace vandrel {
namespace {

// Default pixel formats chosen at registration (indexes of the format list).
constexpr uint8_t kPixelFormatRaw8 = 0;
constexpr uint8_t kPixelFormatGmcy8 = 9;

// The first test that hits wins: a row with both MF_DEPTH14 and MF_DEPTH10 gets 14, one with no
// such flag 8.
uint8_t BitDepthOf(uint64_t flags) {
    if (flags & MF_DEPTH16) return 16;
    if (flags & MF_DEPTH14) return 14;
    if (flags & (MF_DEPTH12 | MF_FOCUSMOTOR | MF_AE_HW_RECT)) return 12;
    if (flags & MF_DEPTH11) return 11;
    if (flags & MF_DEPTH10) return 10;
    return 8;
}

}  // namespace

HRESULT ModelDefault(const ModelEntry& entry, const char* key) {
    return query_Default(entry.defaults, key);
}

bool MatchModelEntry(uint16_t vendorId, uint16_t productId, const ModelEntry& entry) {
    // Product id 0 is refused outright, while vendor id 0 below stands for any vendor.
    if (productId == 0) return false;
    if (vendorId != 0 && vendorId != kModelVendorId) return false;
    return std::find(std::begin(entry.productIds), std::end(entry.productIds), productId) !=
           std::end(entry.productIds);
}

void SetModelBitDepth(ModelEntry& entry, bool force16, const ResolutionRow* resolutions) {
    OrvixcamModelInfo& info = entry.info;
    entry.sensorBitDepth = force16 ? 16 : BitDepthOf(info.flag);
    if (info.flag & MF_DDR) info.flag |= MF_DDR_ALIAS;
    if ((info.flag & MF_HDR) && !force16) info.flag |= MF_CG;
    if (info.flag & (MF_SENSOR1 | MF_SENSOR2)) info.flag |= MF_SENSOR_ALT;
    entry.resolutions = resolutions;
    // Sizes are written for at most kResolutionSlots entries, however large the preview count; a
    // null `resolutions` leaves them untouched.
    const uint32_t count = std::min<uint32_t>(info.preview, kResolutionSlots);
    for (uint32_t i = 0; resolutions && i < count; ++i) {
        info.res[i].width = static_cast<uint32_t>(resolutions[i].width);
        info.res[i].height = static_cast<uint32_t>(resolutions[i].height);
    }
    // The legacy record is a copy, so it comes after the added flags and sizes; it takes only the
    // low 32 flag bits. Later changes to `info` need another call to reach it.
    OrvixcamModelLegacy& legacy = entry.legacy;
    legacy.name = info.name;
    legacy.flag = static_cast<uint32_t>(info.flag & 0xFFFFFFFFu);
    legacy.maxspeed = info.maxspeed;
    legacy.preview = info.preview;
    legacy.still = info.still;
    std::copy(std::begin(info.res), std::end(info.res), std::begin(legacy.res));
}

// Keeps the `name` pointer, so the text must outlive the table. Product ids are not set here;
// without them the entry matches nothing. Null means no name or no free slot, and a repeated name
// takes a second slot.
ModelEntry* ModelTable::RegisterModel(const char* name, bool usb2Variant, uint64_t flags,
                                      uint32_t previewCount, uint32_t stillCount,
                                      const ResolutionRow* resolutions) {
    size_t slot = 0;
    while (slot < kModelSlots && entries_[slot].info.name) ++slot;
    if (slot == kModelSlots || !name) return nullptr;

    ModelEntry& entry = entries_[slot];
    entry.info.name = name;
    pointers_[slot] = &entry.info;
    // Swaps the flag before it is stored, so the entry and its legacy copy agree.
    if (usb2Variant && (flags & MF_USB3)) flags = (flags & ~MF_USB3) | MF_USB3_ON_USB2;
    entry.info.flag = flags;
    entry.info.preview = previewCount;
    // Preview 3 with still 2 keeps 2; preview 1 with still 1 gives 0.
    entry.info.still = previewCount > 1 ? stillCount : 0;
    if (flags & MF_RAW8_DEFAULT)
        entry.defaults.defpixelformat = kPixelFormatRaw8;
    else if (flags & MF_GMCY8)
        entry.defaults.defpixelformat = kPixelFormatGmcy8;
    SetModelBitDepth(entry, false, resolutions);
    return &entry;
}

size_t ModelTable::Count() const {
    size_t n = 0;
    while (n < kModelSlots && pointers_[n]) ++n;
    return n;
}

const ModelEntry* ModelTable::Match(uint16_t vendorId, uint16_t productId) const {
    for (const ModelEntry& entry : entries_)
        if (MatchModelEntry(vendorId, productId, entry)) return &entry;
    return nullptr;
}

const OrvixcamModelInfo* ModelTable::GetModel(uint16_t vendorId, uint16_t productId) const {
    // Stricter than Match: vendor id 0 finds nothing here.
    if (vendorId != kModelVendorId) return nullptr;
    const ModelEntry* entry = Match(vendorId, productId);
    return entry ? &entry->info : nullptr;
}

// Compares addresses, so a copy of a record is not found.
const ModelEntry* ModelTable::EntryOf(const OrvixcamModelInfo* info) const {
    for (const ModelEntry& entry : entries_)
        if (&entry.info == info) return &entry;
    return nullptr;
}

ModelTable& Models() {
    // Built on first use, which lets a static constructor register models at load.
    static ModelTable table;
    return table;
}

void RegisterAllModels() {
    // The lens and YUV tables are ready before the first model row is registered.
    InitLensTable();
    InitYuvTables();
    RegisterModelRows(Models());
}

}  // namespace vandrel

extern "C" {

VANDRELCAM_API const OrvixcamModelInfo* Vandrelcam_get_Model(unsigned short idVendor,
                                                             unsigned short idProduct) {
    return vandrel::Models().GetModel(idVendor, idProduct);
}

VANDRELCAM_API const OrvixcamModelInfo* const* Vandrelcam_all_Model(void) {
    return vandrel::Models().All();
}

}  // extern "C"
