/*
 * Turns the camera's stored defect area into sorted lists of defect pixels and, on request, checks
 * the production record behind it. DecodeDefectArea tests the outer lengths, takes the record,
 * inflates the bzip2 stream into a buffer of the announced size and passes that to DecodeTable,
 * which calls DecodeList once per list. Those two share one TableReader, whose position only moves
 * forward, so the order of the reads is the format itself. The record is settled before the table
 * is decoded, so a table that fails leaves the record's result in place.
 */
#include "control/defect_table.h"

#include <algorithm>
#include <cstring>

#include "base/bzip2_buffer.h"
#include "base/log.h"

namespace vandrel {
namespace {

constexpr char kVersion = '2';
constexpr uint32_t kAreaHeader = 9;     // L, version, U
constexpr uint32_t kMaxInflation = 16;  // U may be at most 16 x the area
constexpr int32_t kMaxListEntries = 0x8000;
constexpr int32_t kBase = 255;              // coordinates are written in base 255
constexpr int32_t kCoordinateMax = 0x7FFF;  // beyond any frame: dropped when prepared

uint32_t U32At(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// Reads of the decompressed table that never pass its end.
class TableReader {
  public:
    TableReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    // The reads below test nothing themselves, so each needs a Has for its bytes first. While that
    // holds, at_ never passes size_ and the unsigned subtraction cannot wrap.
    bool Has(size_t n) const { return size_ - at_ >= n; }
    uint8_t U8() { return data_[at_++]; }
    uint16_t U16() {
        const uint16_t v = static_cast<uint16_t>(data_[at_] | data_[at_ + 1] << 8);
        at_ += 2;
        return v;
    }
    int32_t I32() {
        const auto v = static_cast<int32_t>(U32At(data_ + at_));
        at_ += 4;
        return v;
    }
    const uint8_t* Take(size_t n) {
        const uint8_t* p = data_ + at_;
        at_ += n;
        return p;
    }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// With high 2 and low 10 the result is 2 x 255 + 10 = 520. The largest pair, 255 and 255, gives
// 65280, which an int16_t cannot hold; the limit comes before the cast so that no coordinate turns
// negative.
int16_t Coordinate(int32_t high, int32_t low) {
    return static_cast<int16_t>(std::min(high * kBase + low, kCoordinateMax));
}

// One list: its count, then runs that must fill it exactly.
bool DecodeList(TableReader& r, std::vector<DefectRecord>& list) {
    if (!r.Has(4)) {
        VLOG_ERROR("%s: bad defect, %d", "PlbOnReadDefectV2", -1);
        return false;
    }
    const int32_t n = r.I32();
    if (n < 0 || n >= kMaxListEntries) {
        VLOG_ERROR("%s: bad defect, %d", "PlbOnReadDefectV2", n);
        return false;
    }
    list.assign(static_cast<size_t>(n), DefectRecord{0, 0, 0});
    int32_t filled = 0;
    while (filled < n) {
        // A break leaves filled below n, and the test after the loop reports it. A run with k of 0
        // adds nothing but still uses up four bytes, so the loop ends in any case.
        if (!r.Has(4)) break;
        const int32_t xHigh = r.U8(), yHigh = r.U8();
        const int32_t k = r.U16();
        // A run may neither pass the table's end nor overfill the list.
        if (k > n - filled || !r.Has(2 * static_cast<size_t>(k))) break;
        const uint8_t* yLow = r.Take(static_cast<size_t>(k));
        const uint8_t* xLow = r.Take(static_cast<size_t>(k));
        for (int32_t j = 0; j < k; ++j) {
            DefectRecord& e = list[static_cast<size_t>(filled + j)];
            e.x = Coordinate(xHigh, xLow[j]);
            e.y = Coordinate(yHigh, yLow[j]);
        }
        filled += k;
    }
    if (filled != n) {
        VLOG_ERROR("%s: bad defect, %hu, %d", "PlbOnReadDefectV2", static_cast<uint16_t>(filled),
                   n);
        return false;
    }
    // The runs may come in any order, but the region repair finds its first row by a binary search
    // on y and needs the list sorted.
    std::sort(list.begin(), list.end(), [](const DefectRecord& a, const DefectRecord& b) {
        return a.y != b.y ? a.y < b.y : a.x < b.x;
    });
    return true;
}

bool DecodeTable(const uint8_t* table, uint32_t size, uint32_t listCount,
                 std::vector<std::vector<DefectRecord>>& lists) {
    TableReader r(table, size);
    if (!r.Has(3)) {
        VLOG_ERROR("%s: bad length, %u, %u", "PlbOnReadDefectV2", size, 3u);
        return false;
    }
    const uint8_t version = r.U8();
    if (version != kVersion) {
        VLOG_ERROR("%s: bad ver, %c", "PlbOnReadDefectV2", version);
        return false;
    }
    const uint16_t count = r.U16();
    // Tested before the comparison with listCount, so an empty table is accepted whatever number
    // of lists the model has, and lists stays empty.
    if (count == 0) return true;  // an empty table
    if (count != listCount) {
        VLOG_ERROR("%s: bad number, %hu, %u", "PlbOnReadDefectV2", count, listCount);
        return false;
    }
    lists.resize(count);
    for (auto& list : lists)
        if (!DecodeList(r, list)) return false;
    return true;
}

bool AllDigits(const uint8_t* p, size_t n) {
    return std::all_of(p, p + n, [](uint8_t c) { return c >= '0' && c <= '9'; });
}

bool Capital(uint8_t c) {
    return c >= 'A' && c <= 'Z';
}

uint32_t TwoDigits(const uint8_t* p) {
    return static_cast<uint32_t>(p[0] - '0') * 10 + static_cast<uint32_t>(p[1] - '0');
}

}  // namespace

bool ValidateSN(const uint8_t record[kProductionRecordBytes]) {
    constexpr const char* kTag = "ValidateSN";
    // The NUL at the end is what lets the caller log the record as a C string.
    if (record[kProductionRecordBytes - 1] != 0) {
        VLOG_ERROR("%s: bad string", kTag);
        return false;
    }
    // Twelve digits from byte 2: year, month, day, hour, minute, second.
    if (!AllDigits(record + 2, 12)) {
        VLOG_ERROR("%s: bad sscanf", kTag);
        return false;
    }
    uint32_t v[6];
    // Only digits get this far, so the subtraction of '0' in TwoDigits cannot wrap; "07" gives 0 x
    // 10 + 7 = 7.
    for (int i = 0; i < 6; ++i) v[i] = TwoDigits(record + 2 + 2 * i);
    // Two digits never exceed 99, so the year needs only a lower bound. The day is not matched to
    // its month: 31 passes with month 2.
    if (v[0] < 11 || v[1] < 1 || v[1] > 12 || v[2] < 1 || v[2] > 31 || v[3] > 23 || v[4] > 59 ||
        v[5] > 59) {
        VLOG_ERROR("%s: bad date/time, %u, %u, %u, %u, %u, %u", kTag, v[0], v[1], v[2], v[3], v[4],
                   v[5]);
        return false;
    }
    for (size_t i = 14; i < kProductionRecordBytes - 1; ++i) {
        if (!AllDigits(record + i, 1) && !Capital(record[i])) {
            VLOG_ERROR("%s: bad tail char", kTag);
            return false;
        }
    }
    if (!Capital(record[0]) || !Capital(record[1])) {
        VLOG_ERROR("%s: bad first two chars", kTag);
        return false;
    }
    return true;
}

bool DecodeDefectArea(const uint8_t* area, uint32_t length, uint32_t listCount, bool checkRecord,
                      DefectTableContent& out) {
    out = DefectTableContent{};
    if (!area || length < kAreaHeader + 1 || length > kDefectAreaMax) return false;
    // L: the compressed table must lie inside what the camera gave.
    const uint32_t end = U32At(area);
    if (end <= kAreaHeader || end > length || area[4] != kVersion) {
        VLOG_ERROR("%s: bad length, %u, %u", "PlbOnReadDefect", end, length);
        return false;
    }
    // end is at most length here, so the difference cannot wrap.
    if (checkRecord && length - end >= kProductionRecordBytes) {
        std::memcpy(out.record, area + end, kProductionRecordBytes);
        out.recordValid = ValidateSN(out.record);
        if (out.recordValid)
            VLOG_DEBUG("%s: sn = %s", "PlbOnReadDefect", reinterpret_cast<const char*>(out.record));
    }
    const uint32_t size = U32At(area + 5);
    VLOG_DEBUG("%s: length = %u, eepromlength = %u", "PlbOnReadDefectV2", size, length);
    // length is at most 0x20000, so the product is at most 0x200000 and cannot overflow. An area
    // of 1000 bytes may ask for at most 16000, which bounds the allocation below.
    if (size > kMaxInflation * length) return false;

    std::vector<uint8_t> table(size);
    unsigned produced = size;
    if (!Bzip2Decompress(area + kAreaHeader, end - kAreaHeader, table.data(), produced)) {
        VLOG_ERROR("%s: decompress failed", "PlbOnReadDefectV2");
        return false;
    }
    if (produced != size) {
        VLOG_ERROR("%s: bad length, %u, %u", "PlbOnReadDefectV2", produced, size);
        return false;
    }
    if (!DecodeTable(table.data(), size, listCount, out.lists)) {
        // DecodeTable may have filled some lists before it failed; none of them is handed out.
        out.lists.clear();
        return false;
    }
    VLOG_DEBUG("%s: ok", "PlbOnReadDefectV2");
    return true;
}

}  // namespace vandrel
