/*
 * Maps a TWAIN item type to its packed size, the stride by which a record's value lists are
 * counted and indexed.
 */
#include "twain/caps/capability_record.h"

namespace vandrel::twain {

size_t ItemSize(TW_UINT16 itemType) {
    switch (itemType) {
        case TWTY_INT16:
        case TWTY_UINT16:
        case TWTY_BOOL:
            return 2;
        case TWTY_INT32:
        case TWTY_UINT32:
        case TWTY_FIX32:
            return 4;
        case TWTY_FRAME:
            return 16;
        case TWTY_STR32:
            return 34;
        default:
            // With 0, CapabilityRecord::Count returns 0 instead of dividing by it.
            return 0;
    }
}

}  // namespace vandrel::twain
