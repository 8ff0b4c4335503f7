/*
 * Turns a slot number into its operation's name by indexing a string table expanded from the same
 * list as the enum, so both keep one order.
 */
#include "api/camera/icam_slots.h"

namespace vandrel {
namespace {

constexpr const char* kSlotNames[] = {
#define VANDREL_ICAM_SLOT_NAME(name) #name,
    VANDREL_ICAM_SLOTS(VANDREL_ICAM_SLOT_NAME)
#undef VANDREL_ICAM_SLOT_NAME
};
static_assert(sizeof kSlotNames / sizeof kSlotNames[0] == kIcamSlotCount, "one name per slot");

}  // namespace

// A cast can give an IcamSlot any 16-bit value, so the index is checked: 218 is the last with a
// name, while kCount (219) and above give null.
const char* IcamSlotName(IcamSlot slot) {
    const auto index = static_cast<uint16_t>(slot);
    return index < kIcamSlotCount ? kSlotNames[index] : nullptr;
}

}  // namespace vandrel
