#pragma once
// The process-wide table of the supported camera models. Filled once while
// the library loads and read-only afterwards (no lock): the open road and the
// hot-plug watcher find a model by its USB ids, the camera object reads its
// row's defaults and limits, hosts read the public records.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "settings/camera_settings.h"
#include "vandrelcam.h"

namespace vandrel {

class BaseImpl;
class Implcfg;

constexpr size_t kModelSlots = 1536;
constexpr size_t kProductIdsPerRow = 3;
constexpr size_t kResolutionSlots = 16;
constexpr uint16_t kModelVendorId = 0x0547;

// One preview resolution of a model.
struct ResolutionRow {
    int32_t width;
    int32_t height;
    int32_t frameRate;     // nominal frames per second at the highest speed
    int32_t binning;       // 1, 2, 3 or 4
    int32_t pixelDivisor;  // 1 in every row
};

// Builds the camera object of a model: (camera identifier, its settings,
// which the new object owns, the row's public record). The object is returned
// even when its device failed to open.
using ModelFactory = std::unique_ptr<BaseImpl> (*)(const char* identifier,
                                                   std::unique_ptr<Implcfg> settings,
                                                   const OrvixcamModelInfo* model);

// One row of the table. A slot whose display name is null is free.
struct ModelEntry {
    ModelFactory factory = nullptr;  // null: the open road treats the model as unknown
    OrvixcamModelInfo info{};        // its address is what hosts receive
    uint16_t productIds[kProductIdsPerRow] = {};
    const char* designation = nullptr;  // get_ModelExtra
    const ResolutionRow* resolutions = nullptr;
    uint32_t sensorWidth = 0;
    uint32_t sensorHeight = 0;
    uint32_t aeSettleCount = 0;
    uint8_t curveCapable = 0;
    uint8_t sensorBitDepth = 0;  // 8, 10, 11, 12, 14 or 16, set by SetModelBitDepth
    // The answers of the default-by-key query (keys beginning with "def"):
    // defres, defpixelformat (set by registration), deflownoise ... deftectarget.
    ModelDefaults defaults;
    double colorMatrix[9] = {};  // sensor to sRGB, row by row
    uint32_t wbGains[3] = {};    // R, G, B; 256 = 1.0
    uint16_t gainMin = 0;        // analogue gain, percent
    uint16_t gainMax = 0;
    uint16_t gainDefault = 0;
    uint32_t heaterMax = 0;
    uint16_t lightSourceMax = 0;
    OrvixcamModelLegacy legacy{};
};

// The default of that key ("defres" ...) for the row, or 0x80070057.
HRESULT ModelDefault(const ModelEntry& entry, const char* key);

// True when the product id is not 0, the vendor id is 0 (this vendor) or
// 0x0547, and the product id is one of the row's.
bool MatchModelEntry(uint16_t vendorId, uint16_t productId, const ModelEntry& entry);

// Completes a row from its flags: sensor bit depth, implied flags, resolution
// list and the legacy record. `force16` (network camera descriptions) makes
// the depth 16 and adds no conversion-gain bit.
void SetModelBitDepth(ModelEntry& entry, bool force16, const ResolutionRow* resolutions);

class ModelTable {
  public:
    // Fills the first free slot and lists it; null when all slots are taken.
    // A USB 2 variant of a USB 3 model is stored as "USB 3 model on USB 2".
    // The caller sets the rest of the row.
    ModelEntry* RegisterModel(const char* name, bool usb2Variant, uint64_t flags,
                              uint32_t previewCount, uint32_t stillCount,
                              const ResolutionRow* resolutions);

    // The public records in registration order, then null pointers.
    const OrvixcamModelInfo* const* All() const { return pointers_; }
    size_t Count() const;
    const ModelEntry& Slot(size_t index) const { return entries_[index]; }

    // The open road and the hot plug: the first row MatchModelEntry accepts.
    const ModelEntry* Match(uint16_t vendorId, uint16_t productId) const;
    // Vandrelcam_get_Model: as Match, but the vendor id must be exactly 0x0547.
    const OrvixcamModelInfo* GetModel(uint16_t vendorId, uint16_t productId) const;
    // The row whose public record this is; null for a record of no row here
    // (a network camera's description).
    const ModelEntry* EntryOf(const OrvixcamModelInfo* info) const;

  private:
    ModelEntry entries_[kModelSlots];
    const OrvixcamModelInfo* pointers_[kModelSlots] = {};
};

// The library's table.
ModelTable& Models();

// Registers the rows of every supported model (38 rows, the accessory first).
void RegisterModelRows(ModelTable& table);

// The load-time initialiser: lens table, luma and YUV tables, the system
// report (which also reads the processor's SIMD features), then the rows.
void RegisterAllModels();

}  // namespace vandrel
