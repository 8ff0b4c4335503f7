/*
 * Walks raw USB descriptor bytes, each led by its own length and type, to locate the video-control
 * interface and then pick entity ids from what follows it. uvcVideoControlOf copies the
 * class-specific block out, and that copy is in the form uvcEntityIds takes. Both share one
 * bounds-checked walk and keep no state between calls.
 */
#include "camera/uvc/uvc_descriptors.h"

namespace {

constexpr uint8_t kInterfaceType = 0x04;
constexpr uint8_t kEndpointType = 0x05;
constexpr uint8_t kAssociationType = 0x0B;
constexpr uint8_t kCsInterface = 0x24;
constexpr uint8_t kInputTerminal = 0x02;
constexpr uint8_t kProcessingUnit = 0x05;
constexpr uint8_t kVideoClass = 0x0E;
constexpr uint8_t kVideoControlSubclass = 0x01;
constexpr size_t kInterfaceLength = 9;

// Calls `visit(at, length)` for each whole descriptor in order; stops at the
// first malformed one or when `visit` returns false.
template <class Visit>
void walk(const uint8_t* d, size_t size, Visit visit) {
    // Both the length and the type byte must lie inside the buffer. A length below 2 could not
    // cover them, and 0 would never advance.
    for (size_t at = 0; at + 1 < size;) {
        const size_t length = d[at];
        if (length < 2 || at + length > size) return;
        if (!visit(at, length)) return;
        at += length;
    }
}

}  // namespace

UvcEntityIds uvcEntityIds(const std::vector<uint8_t>& classSpecific) {
    UvcEntityIds ids;
    const uint8_t* d = classSpecific.data();
    walk(d, classSpecific.size(), [&](size_t at, size_t length) {
        if (d[at + 1] != kCsInterface || length < 4) return true;
        // The zero test keeps the first unit: with processing units 3 and then 5, the result stays
        // 3.
        if (d[at + 2] == kProcessingUnit && ids.processingUnit == 0) ids.processingUnit = d[at + 3];
        if (d[at + 2] == kInputTerminal && ids.terminal == 0) ids.terminal = d[at + 3];
        return true;
    });
    return ids;
}

UvcVideoControl uvcVideoControlOf(const uint8_t* d, size_t size) {
    UvcVideoControl vc;
    bool inside = false;
    walk(d, size, [&](size_t at, size_t length) {
        const uint8_t type = d[at + 1];
        const bool boundary =
            type == kInterfaceType || type == kEndpointType || type == kAssociationType;
        if (inside) {
            // Any interface descriptor ends the block, another alternate setting of the same
            // interface included.
            if (boundary) return false;
            vc.classSpecific.insert(vc.classSpecific.end(), d + at, d + at + length);
            return true;
        }
        if (type == kInterfaceType && length >= kInterfaceLength && d[at + 5] == kVideoClass &&
            d[at + 6] == kVideoControlSubclass) {
            vc.found = inside = true;
            vc.interfaceNumber = d[at + 2];
        }
        return true;
    });
    return vc;
}
