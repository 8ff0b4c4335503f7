/*
 * Serves image requests with the test pattern, in the layout GeometryOf gives for the fixed size.
 */
#include "twain/device/test_pattern_device.h"

#include "twain/device/test_pattern.h"
#include "twain/xfer/image_geometry.h"

namespace vandrel::twain {

bool TestPatternDevice::CopyImage(const ImageRequest& request) {
    const ImageGeometry image = GeometryOf(size_);
    // The buffer is left untouched unless the whole image fits.
    if (!request.destination || image.bytes == 0 || request.capacity < image.bytes) return false;
    FillTestPattern(static_cast<uint8_t*>(request.destination), image.width, image.height,
                    image.stride);
    return true;
}

}  // namespace vandrel::twain
