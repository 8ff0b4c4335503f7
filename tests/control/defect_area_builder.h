#pragma once
// Builds defect areas as the cameras' factory tools write them, for the
// tests and benchmarks: the decompressed table from lists of positions, and
// the area around any table bytes (so that a test can damage either).
#include <bzlib.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace vandrel::test {

struct DefectPosition {
    int32_t x;
    int32_t y;
};
using DefectPositions = std::vector<DefectPosition>;

inline void PutLe(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// "2", the list count, then each list as runs of positions sharing their
// base-255 high parts (consecutive positions only; the order is kept).
inline std::vector<uint8_t> DefectTableBytes(const std::vector<DefectPositions>& lists) {
    std::vector<uint8_t> t = {'2'};
    PutLe(t, static_cast<uint32_t>(lists.size()), 2);
    for (const DefectPositions& list : lists) {
        PutLe(t, static_cast<uint32_t>(list.size()), 4);
        for (size_t i = 0; i < list.size();) {
            const int32_t xh = list[i].x / 255, yh = list[i].y / 255;
            size_t j = i;
            while (j < list.size() && list[j].x / 255 == xh && list[j].y / 255 == yh &&
                   j - i < 0xFFFF)
                ++j;
            t.push_back(static_cast<uint8_t>(xh));
            t.push_back(static_cast<uint8_t>(yh));
            PutLe(t, static_cast<uint32_t>(j - i), 2);
            for (size_t k = i; k < j; ++k) t.push_back(static_cast<uint8_t>(list[k].y % 255));
            for (size_t k = i; k < j; ++k) t.push_back(static_cast<uint8_t>(list[k].x % 255));
            i = j;
        }
    }
    return t;
}

// A 32-byte production record: two letters, yymmddhhmmss, a serial tail.
inline std::vector<uint8_t> ProductionRecord(const char* dateTime = "240317094512",
                                             const char* prefix = "ZX",
                                             const char* tail = "A1B2C3D4E5F6G7H8J") {
    std::vector<uint8_t> r(32, 0);
    std::memcpy(r.data(), prefix, 2);
    std::memcpy(r.data() + 2, dateTime, 12);
    std::memcpy(r.data() + 14, tail, std::min<size_t>(std::strlen(tail), 17));
    return r;
}

// L, "2", U, the bzip2 stream of `table`, then the record when given.
// `declaredSize` replaces U when not 0.
inline std::vector<uint8_t> DefectArea(const std::vector<uint8_t>& table,
                                       const std::vector<uint8_t>& record = {},
                                       uint32_t declaredSize = 0) {
    std::vector<char> packed(table.size() + table.size() / 100 + 700);
    unsigned packedLength = static_cast<unsigned>(packed.size());
    BZ2_bzBuffToBuffCompress(packed.data(), &packedLength,
                             const_cast<char*>(reinterpret_cast<const char*>(table.data())),
                             static_cast<unsigned>(table.size()), 9, 0, 30);
    std::vector<uint8_t> area;
    PutLe(area, 9 + packedLength, 4);
    area.push_back('2');
    PutLe(area, declaredSize ? declaredSize : static_cast<uint32_t>(table.size()), 4);
    area.insert(area.end(), packed.begin(), packed.begin() + packedLength);
    area.insert(area.end(), record.begin(), record.end());
    return area;
}

}  // namespace vandrel::test
