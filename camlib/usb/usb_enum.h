#pragma once
// Low-level USB enumeration: one record per connected device and per model
// row that matches its vendor and product id. The model table lives above this
// room, so the caller hands in the lookup.
#include <cstdint>
#include <functional>
#include <vector>

#include "base/device_record.h"
#include "vandrelcam.h"

namespace vandrel {

struct UsbModelRow {
    const char* displayName;
    const OrvixcamModelInfo* model;
};

// Appends, in model-table order, the rows that match (vendor id, product id).
using UsbModelLookup =
    std::function<void(uint16_t vendorId, uint16_t productId, std::vector<UsbModelRow>& rows)>;

// Appends the connected cameras in device-list order, at most VANDRELCAM_MAX
// records in all.
void EnumUsb(DeviceList& list, const UsbModelLookup& lookup);

}  // namespace vandrel
