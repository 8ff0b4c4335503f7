#include "api/open/enumeration.h"

namespace vandrel {

// The public record's texts are the narrow ones.
void ToPublicRecord(const DeviceRecord& record, OrvixcamDeviceV2& out) {
    out = record;
}

}  // namespace vandrel
