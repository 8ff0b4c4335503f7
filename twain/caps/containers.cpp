/*
 * Carries capability values between two forms: the record's natural one, where fractions are
 * floats, and the container one, where they are TW_FIX32. The four builders only work out a size
 * and a way to fill it; MakeBlock allocates, locks and hands over the block for them, while
 * EncodeItem or FixedWord converts the numbers. The way back runs through ReadContainer, which
 * leaves fractions to ReadFixedNumbers. FindItem compares natural bytes, so a received value must
 * be decoded before it is looked up.
 */
#include "twain/caps/containers.h"

#include <algorithm>
#include <cstring>

#include "twain/protocol/fix32.h"

namespace vandrel::twain {
namespace {

constexpr size_t kItemTypeBytes = sizeof(TW_UINT16);
constexpr size_t kMaxTextCharacters = 32;

float FloatAt(const uint8_t* bytes) {
    float value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// One item from its natural form to its container form, which has the same
// size: 16-bit and 32-bit words and text as they are, floats as TW_FIX32.
void EncodeItem(TW_UINT16 itemType, const uint8_t* natural, uint8_t* out) {
    const size_t size = ItemSize(itemType);
    if (itemType == TWTY_FIX32 || itemType == TWTY_FRAME) {
        // A FRAME is four numbers in a row, converted at offsets 0, 4, 8 and 12; a FIX32 needs one
        // pass.
        for (size_t offset = 0; offset < size; offset += 4) {
            const TW_FIX32 fixed = FloatToFix32(FloatAt(natural + offset));
            std::memcpy(out + offset, &fixed, sizeof fixed);
        }
        return;
    }
    std::memcpy(out, natural, size);
}

// A new movable block of `bytes`, locked while `fill` writes it.
template <typename Fill>
TW_UINT16 MakeBlock(win::GlobalMemory& memory, TW_CAPABILITY& capability, TW_UINT16 kind,
                    size_t bytes, Fill fill) {
    // Cleared first so that both failure returns leave no stale handle behind; ConType is written
    // only on success.
    capability.hContainer = nullptr;
    win::GlobalBlockOwner block(memory, memory.Alloc(win::kGmemMoveable, bytes));
    if (!block.get()) return TWCC_LOWMEMORY;
    {
        win::GlobalLockHolder lock(memory, block.get());
        if (!lock) return TWCC_LOWMEMORY;
        auto* out = static_cast<uint8_t*>(lock.get());
        // A movable block comes with undefined contents, and the bytes EncodeItem leaves alone,
        // such as the upper half of a widened 16-bit item, must read as zero.
        std::memset(out, 0, bytes);
        fill(out);
    }
    capability.ConType = kind;
    capability.hContainer = block.Release();
    return TWCC_SUCCESS;
}

void PutWord16(uint8_t* out, TW_UINT16 value) {
    std::memcpy(out, &value, sizeof value);
}

// A 32-bit field can follow the 2-byte ItemType directly, off its natural alignment, hence the
// copy.
void PutWord32(uint8_t* out, TW_UINT32 value) {
    std::memcpy(out, &value, sizeof value);
}

TW_UINT32 FixedWord(const uint8_t* natural) {
    return Fix32Word(FloatToFix32(FloatAt(natural)));
}

}  // namespace

size_t OneValueItemBytes(TW_UINT16 itemType) {
    // A UINT16 gives max(4, 2) = 4 bytes, a FRAME max(4, 16) = 16.
    return std::max<size_t>(sizeof(TW_UINT32), ItemSize(itemType));
}

TW_UINT16 MakeOneValue(win::GlobalMemory& memory, TW_CAPABILITY& capability, TW_UINT16 itemType,
                       const uint8_t* item) {
    const size_t itemBytes = OneValueItemBytes(itemType);
    return MakeBlock(memory, capability, TWON_ONEVALUE, kItemTypeBytes + itemBytes,
                     [&](uint8_t* out) {
                         PutWord16(out, itemType);
                         // Narrower items are widened with zeros: an INT16 of -1
                         // travels as 65535.
                         EncodeItem(itemType, item, out + kItemTypeBytes);
                     });
}

TW_UINT16 MakeEnumeration(win::GlobalMemory& memory, TW_CAPABILITY& capability,
                          const CapabilityRecord& record) {
    const size_t size = record.itemSize();
    const uint32_t count = record.Count(record.values);
    // Items are packed at their own size, without the widening of a one-value container: three
    // 16-bit items add 6 bytes to the offset of ItemList.
    return MakeBlock(memory, capability, TWON_ENUMERATION,
                     offsetof(TW_ENUMERATION, ItemList) + count * size, [&](uint8_t* out) {
                         PutWord16(out + offsetof(TW_ENUMERATION, ItemType), record.itemType);
                         PutWord32(out + offsetof(TW_ENUMERATION, NumItems), count);
                         PutWord32(out + offsetof(TW_ENUMERATION, CurrentIndex),
                                   FindItem(record, record.values, record.current.data()));
                         PutWord32(out + offsetof(TW_ENUMERATION, DefaultIndex),
                                   FindItem(record, record.values, record.defaults.data()));
                         uint8_t* items = out + offsetof(TW_ENUMERATION, ItemList);
                         for (uint32_t i = 0; i < count; ++i)
                             EncodeItem(record.itemType, record.Item(record.values, i),
                                        items + i * size);
                     });
}

TW_UINT16 MakeArray(win::GlobalMemory& memory, TW_CAPABILITY& capability, TW_UINT16 itemType,
                    const std::vector<uint8_t>& items) {
    const size_t size = ItemSize(itemType);
    // A type of size 0 yields an empty array instead of a division by zero, and a trailing partial
    // item is dropped: 7 bytes of 16-bit items make 3.
    const auto count = static_cast<uint32_t>(size ? items.size() / size : 0);
    return MakeBlock(memory, capability, TWON_ARRAY, offsetof(TW_ARRAY, ItemList) + count * size,
                     [&](uint8_t* out) {
                         PutWord16(out + offsetof(TW_ARRAY, ItemType), itemType);
                         PutWord32(out + offsetof(TW_ARRAY, NumItems), count);
                         uint8_t* list = out + offsetof(TW_ARRAY, ItemList);
                         for (uint32_t i = 0; i < count; ++i)
                             EncodeItem(itemType, items.data() + i * size, list + i * size);
                     });
}

TW_UINT16 MakeRange(win::GlobalMemory& memory, TW_CAPABILITY& capability,
                    const CapabilityRecord& record) {
    // Needs a record of floats whose value list holds minimum, maximum and step in that order,
    // since every number goes through FixedWord whatever itemType says.
    return MakeBlock(memory, capability, TWON_RANGE, sizeof(TW_RANGE), [&](uint8_t* out) {
        PutWord16(out + offsetof(TW_RANGE, ItemType), record.itemType);
        PutWord32(out + offsetof(TW_RANGE, MinValue), FixedWord(record.Item(record.values, 0)));
        PutWord32(out + offsetof(TW_RANGE, MaxValue), FixedWord(record.Item(record.values, 1)));
        PutWord32(out + offsetof(TW_RANGE, StepSize), FixedWord(record.Item(record.values, 2)));
        PutWord32(out + offsetof(TW_RANGE, DefaultValue), FixedWord(record.defaults.data()));
        PutWord32(out + offsetof(TW_RANGE, CurrentValue), FixedWord(record.current.data()));
    });
}

std::vector<uint8_t> ReadContainer(TW_UINT16 itemType, const uint8_t* item) {
    // Starts as zeros, so text shorter than the item is padded and FindItem's comparison over the
    // whole item sees no leftovers.
    std::vector<uint8_t> value(ItemSize(itemType));
    if (itemType == TWTY_FIX32 || itemType == TWTY_FRAME) {
        const std::vector<double> numbers = ReadFixedNumbers(itemType, item);
        for (size_t i = 0; i < numbers.size(); ++i) {
            // A float has 24 significant bits against the 32 of a TW_FIX32, so this may round;
            // MatchAllowedValue compares the doubles instead.
            const auto number = static_cast<float>(numbers[i]);
            std::memcpy(value.data() + i * sizeof number, &number, sizeof number);
        }
    } else if (itemType == TWTY_STR32) {
        const auto* text = reinterpret_cast<const char*>(item);
        std::memcpy(value.data(), text, strnlen(text, kMaxTextCharacters));
    } else {
        // Copies the item size only: for a 16-bit type the last 2 of the container's 4 item bytes
        // are ignored.
        std::memcpy(value.data(), item, value.size());
    }
    return value;
}

std::vector<double> ReadFixedNumbers(TW_UINT16 itemType, const uint8_t* item) {
    std::vector<double> numbers(ItemSize(itemType) / sizeof(TW_FIX32));
    for (size_t i = 0; i < numbers.size(); ++i) {
        TW_FIX32 fixed;
        std::memcpy(&fixed, item + i * sizeof fixed, sizeof fixed);
        numbers[i] = Fix32ToDouble(fixed);
    }
    return numbers;
}

uint32_t FindItem(const CapabilityRecord& record, const std::vector<uint8_t>& list,
                  const uint8_t* value) {
    const uint32_t count = record.Count(list);
    // The first of equal items wins. Bytes are compared, not numbers, so floats 0.0 and -0.0 count
    // as different.
    for (uint32_t i = 0; i < count; ++i)
        if (std::memcmp(record.Item(list, i), value, record.itemSize()) == 0) return i;
    return count;
}

}  // namespace vandrel::twain
