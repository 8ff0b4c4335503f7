#pragma once
// The rows of the model table as the enumeration, the open road and the
// camera object read them. The library's catalog is the model table
// (api/model_table.h); test programs may install a catalog of their own.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "api/models/model_table.h"
#include "vandrelcam.h"

namespace vandrel {

struct ModelRow {
    const char* displayName = nullptr;
    const char* designation = nullptr;  // the driver's designation
    const OrvixcamModelInfo* info = nullptr;
    const OrvixcamModelLegacy* legacy = nullptr;
    ModelFactory factory = nullptr;
    uint32_t defaultResolution = 0;
    uint8_t defaultPixelFormat = 0;
    uint32_t maxHeat = 0;
    uint16_t maxLightSource = 0;
};

class ModelCatalog {
  public:
    virtual ~ModelCatalog() = default;
    // Appends the rows that match the USB ids, in table order.
    virtual void Matching(uint16_t vendorId, uint16_t productId,
                          std::vector<ModelRow>& rows) const = 0;
    // The row whose public record is `info`; nothing for a record of no row
    // (network cameras describe their own).
    virtual std::optional<ModelRow> RowOf(const OrvixcamModelInfo* info) const = 0;
};

// The catalog in use.
const ModelCatalog& Catalog();
// Replaces the catalog (null restores the library's own); for test programs.
void InstallModelCatalog(const ModelCatalog* catalog);

}  // namespace vandrel
