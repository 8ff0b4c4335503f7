/*
 * Builds two constant registration records, each on its first call, and returns them by reference,
 * so a caller may keep the address.
 */
#include "dshow/server/filter_records.h"

#include "dshow/server/filter_guids.h"

namespace vandrel::dshow {

const FilterRecord& FilterSetupRecord() {
    static const FilterRecord record{1, kMeritDoNotUse,  VWTEXT("Preview"),  kPinFlagOutput,
                                     0, kMediaTypeVideo, kMediaSubtypeRgb24, nullptr};
    return record;
}

// Leaves the pin name null and gives a pin category instead, the reverse of the setup record.
const FilterRecord& DeviceRegistrationRecord() {
    static const FilterRecord record{2,
                                     kMeritDoNotUse,
                                     nullptr,
                                     kPinFlagOutput,
                                     1,
                                     kMediaTypeVideo,
                                     kMediaSubtypeRgb24,
                                     &kPinCategoryCapture};
    return record;
}

}  // namespace vandrel::dshow
