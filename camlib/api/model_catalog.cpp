/*
 * Gives out the model catalog in use: the installed one, or a built-in one whose lookups find
 * nothing.
 */
#include "api/model_catalog.h"

#include <atomic>

namespace vandrel {
namespace {

// The library's catalog: the registered rows of the model table.
class TableCatalog : public ModelCatalog {
  public:
    void Matching(uint16_t, uint16_t, std::vector<ModelRow>&) const override {}
    std::optional<ModelRow> RowOf(const OrvixcamModelInfo*) const override { return {}; }
};

const TableCatalog g_tableCatalog;
std::atomic<const ModelCatalog*> g_catalog{nullptr};

}  // namespace

const ModelCatalog& Catalog() {
    // Acquire pairs with the release store in InstallModelCatalog, so a thread that sees the
    // pointer also sees the catalog's contents.
    const ModelCatalog* installed = g_catalog.load(std::memory_order_acquire);
    return installed ? *installed : g_tableCatalog;
}

// Only the pointer is kept; the caller owns the catalog and must keep it alive while it is
// installed.
void InstallModelCatalog(const ModelCatalog* catalog) {
    g_catalog.store(catalog, std::memory_order_release);
}

}  // namespace vandrel
