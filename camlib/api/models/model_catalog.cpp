/*
 * Serves model rows from the table or from an installed catalog. The built-in catalog keeps no
 * data: each lookup reads Models() and copies what it finds into a ModelRow.
 */
#include "api/models/model_catalog.h"

#include <atomic>

#include "api/models/model_table.h"

namespace vandrel {
namespace {

// Numbers are copied, but `info` and `legacy` point into the table entry, so a row relies on the
// table staying alive.
ModelRow RowFrom(const ModelEntry& entry) {
    ModelRow row;
    row.displayName = entry.info.name;
    row.designation = entry.designation;
    row.info = &entry.info;
    row.legacy = &entry.legacy;
    row.factory = entry.factory;
    row.defaultResolution = entry.defaults.defres;
    row.defaultPixelFormat = entry.defaults.defpixelformat;
    row.maxHeat = entry.heaterMax;
    row.maxLightSource = entry.lightSourceMax;
    return row;
}

// The library's catalog: the registered rows of the model table.
class TableCatalog : public ModelCatalog {
  public:
    void Matching(uint16_t vendorId, uint16_t productId,
                  std::vector<ModelRow>& rows) const override {
        // Goes through all slots and appends without clearing `rows`. A vendor id of 0 matches as
        // well, since MatchModelEntry accepts it.
        const ModelTable& table = Models();
        for (size_t i = 0; i < kModelSlots; ++i) {
            const ModelEntry& entry = table.Slot(i);
            if (MatchModelEntry(vendorId, productId, entry)) rows.push_back(RowFrom(entry));
        }
    }
    std::optional<ModelRow> RowOf(const OrvixcamModelInfo* info) const override {
        const ModelEntry* entry = info ? Models().EntryOf(info) : nullptr;
        if (!entry) return {};
        return RowFrom(*entry);
    }
};

const TableCatalog g_tableCatalog;
std::atomic<const ModelCatalog*> g_catalog{nullptr};

}  // namespace

const ModelCatalog& Catalog() {
    const ModelCatalog* installed = g_catalog.load(std::memory_order_acquire);
    return installed ? *installed : g_tableCatalog;
}

void InstallModelCatalog(const ModelCatalog* catalog) {
    // The release store publishes the catalog to the acquire load above; ownership stays with the
    // caller.
    g_catalog.store(catalog, std::memory_order_release);
}

}  // namespace vandrel
