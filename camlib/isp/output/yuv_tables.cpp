/*
 * Builds the five conversion tables once, in a function-local static, so concurrent first callers
 * wait for one build.
 */
#include "isp/output/yuv_tables.h"

namespace vandrel {

namespace {

// The cast truncates toward zero: for v = 0 the luma product -18.624 is stored as -18.
int32_t Product(int v, int offset, float factor) {
    return static_cast<int32_t>(static_cast<float>(v - offset) * factor);
}

YuvTables BuildYuvTables() {
    YuvTables t{};
    for (int v = 0; v < 256; ++v) {
        t.luma[v] = Product(v, 16, 1.164f);
        t.redFromV[v] = Product(v, 128, 1.596f);
        t.greenFromV[v] = Product(v, 128, 0.813f);
        t.greenFromU[v] = Product(v, 128, 0.391f);
        t.blueFromU[v] = Product(v, 128, 2.018f);
    }
    return t;
}

}  // namespace

const YuvTables& GetYuvTables() {
    static const YuvTables tables = BuildYuvTables();
    return tables;
}

void InitYuvTables() {
    (void)GetYuvTables();
}

}  // namespace vandrel
