#pragma once
// One enumerated camera as the library keeps it inside: display name and
// identifier as UTF-8 text of at most 63 bytes, and the model's record. The
// public enumeration record is this record itself where its texts are
// narrow (Linux); the Windows builds hand out a wide record and convert at
// the C interface (api/open/public_records_windows.cpp).
#include <vector>

#include "vandrelcam.h"

namespace vandrel {

#if defined(_WIN32)
struct DeviceRecord {
    char displayname[VANDRELCAM_NAME_LEN];
    char id[VANDRELCAM_NAME_LEN];
    const OrvixcamModelInfo* model;
};
#else
using DeviceRecord = OrvixcamDeviceV2;
#endif

using DeviceList = std::vector<DeviceRecord>;

}  // namespace vandrel
