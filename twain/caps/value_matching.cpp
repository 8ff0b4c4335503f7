/*
 * Checks a value sent by the application against a record's allowed ones and answers with the
 * allowed value itself, not with the number received. Fractions are compared as doubles within a
 * tolerance, against a range or a list; other types must match byte for byte after ReadContainer.
 */
#include "twain/caps/value_matching.h"

#include <cmath>
#include <cstring>

#include "twain/caps/containers.h"
#include "twain/protocol/fix32.h"

namespace vandrel::twain {
namespace {

using Bytes = std::vector<uint8_t>;

float FloatAt(const uint8_t* bytes) {
    float value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

Bytes FloatBytes(float value) {
    Bytes out(sizeof value);
    std::memcpy(out.data(), &value, sizeof value);
    return out;
}

bool Near(double a, double b) {
    return std::fabs(a - b) <= kFix32Tolerance;
}

// A range record: minimum, maximum and step in its value list.
std::optional<Bytes> MatchRange(const CapabilityRecord& record, double value) {
    const double min = FloatAt(record.Item(record.values, 0));
    const double max = FloatAt(record.Item(record.values, 1));
    const double step = FloatAt(record.Item(record.values, 2));
    // Without a positive step only the minimum is allowed; written this way the test also catches
    // a NaN step.
    if (!(step > 0)) return Near(value, min) ? std::optional<Bytes>(FloatBytes(min)) : std::nullopt;
    const double steps = std::round((value - min) / step);
    // Steps past the last whole one are refused: with 0 to 10 by 3, lastStep is 3, so 9 passes,
    // while 10 rounds to step 3 and is not near 9.
    const double lastStep = std::floor((max - min) / step);
    const double allowed = min + steps * step;
    if (steps < 0 || steps > lastStep || !Near(value, allowed)) return std::nullopt;
    return FloatBytes(static_cast<float>(allowed));
}

// FIX32 and FRAME lists: every number of the item near the list item's.
std::optional<Bytes> MatchFixedList(const CapabilityRecord& record,
                                    const std::vector<double>& numbers) {
    const uint32_t count = record.Count(record.values);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* candidate = record.Item(record.values, i);
        bool same = true;
        for (size_t n = 0; n < numbers.size() && same; ++n)
            same = Near(numbers[n], FloatAt(candidate + n * sizeof(float)));
        // The list item's own bytes go back, so the tolerance does not show in the result.
        if (same) return Bytes(candidate, candidate + record.itemSize());
    }
    return std::nullopt;
}

}  // namespace

std::optional<Bytes> MatchAllowedValue(const CapabilityRecord& record, const uint8_t* item) {
    if (record.itemType == TWTY_FIX32 || record.itemType == TWTY_FRAME) {
        const std::vector<double> numbers = ReadFixedNumbers(record.itemType, item);
        // A range holds single numbers, so only the first counts.
        if (record.getContainer == TWON_RANGE) return MatchRange(record, numbers[0]);
        return MatchFixedList(record, numbers);
    }
    const Bytes value = ReadContainer(record.itemType, item);
    const uint32_t index = FindItem(record, record.values, value.data());
    if (index == record.Count(record.values)) return std::nullopt;
    const uint8_t* allowed = record.Item(record.values, index);
    return Bytes(allowed, allowed + record.itemSize());
}

}  // namespace vandrel::twain
