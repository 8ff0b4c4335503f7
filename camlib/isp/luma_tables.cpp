/*
 * Builds the byte weight tables once, inside the getter; the init call merely triggers that build
 * early.
 */
#include "isp/luma_tables.h"

namespace vandrel {

namespace {

LumaTables BuildLumaTables() {
    LumaTables t{};
    for (int v = 0; v < 256; ++v) {
        // Each product is truncated alone, so the entries for 255 add up to 76 + 149 + 29 = 254.
        t.red[v] = static_cast<uint8_t>(v * 0.299);
        t.green[v] = static_cast<uint8_t>(v * 0.587);
        t.blue[v] = static_cast<uint8_t>(v * 0.114);
    }
    return t;
}

}  // namespace

const LumaTables& GetLumaTables() {
    static const LumaTables tables = BuildLumaTables();
    return tables;
}

void InitLumaTables() {
    (void)GetLumaTables();
}

}  // namespace vandrel
