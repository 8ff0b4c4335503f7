#pragma once
// The property pages the filter and its pins offer, by the pages' class
// names (the server's template table gives their CLSIDs).
#include <vector>

#include "api/camera/camera_interfaces.h"
#include "win/win_types.h"

namespace vandrel::dshow {

// The filter's pages for its open camera: exposure, region, the colour page
// of the white-balance mode (colour cameras), histogram, frame rate, cooling
// (fan or cooler), advanced, the miscellaneous variant, preset and global.
std::vector<const char*> FilterPageClasses(ICam& camera, bool tempTintMode);

enum class PinKind { kPreview, kStill };

// The resolution page of a pin for `resolutions` preview resolutions; null
// for a count without a page, which then offers none.
const char* ResolutionPageClass(PinKind pin, int resolutions, bool hasStills);

// The CLSID of a page class of the template table; null when unknown.
const win::Guid* PageClsid(const char* pageClass);

}  // namespace vandrel::dshow
