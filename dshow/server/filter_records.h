#pragma once
// The registration records of the filter classes, as the filter mapper takes
// them: the filter setup record of entries 0 to 16 (version 1, into the
// general filter category) and the device record of the per-camera
// registration (version 2, into the video-input category). One output pin
// with one media type, video in 24-bit RGB.
#include "dshow/base/filter_mapper.h"

namespace vandrel::dshow {

// Entries 0 to 16: the generic CLSID's "VandrelCam", pin "Preview", output,
// neither rendered nor zero nor many, to no particular filter or pin.
const FilterRecord& FilterSetupRecord();
// The per-camera registration: one output pin of one instance in the
// capture pin category.
const FilterRecord& DeviceRegistrationRecord();

}  // namespace vandrel::dshow
