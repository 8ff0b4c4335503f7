/*
 * Overwrites a frame's last row in place before signalling the frame, and judges whether a
 * colour-temperature range is usable.
 */
#include "camera/uvc/zxscmos.h"

#include <cstring>

void ZxSCMOS::eventCallback(void* context, int width, int height, void* data) {
    if (!context || !data || width <= 0 || height <= 0) return;
    // Rows below two have no row above the last to copy from.
    if (height >= 2) {
        // Bytes per 24-bit row, rounded up to 4: width 5 gives 151 / 32 * 4 = 16.
        const size_t stride = static_cast<size_t>((width * 24 + 31) / 32 * 4);
        auto* rows = static_cast<unsigned char*>(data);
        std::memcpy(rows + stride * (height - 1), rows + stride * (height - 2), stride);
    }
    emit static_cast<ZxSCMOS*>(context)->imageCome(data, width, height);
}

bool ZxSCMOS::isTemptureSupported() {
    // If nothing is written, the -1 values stay and the test fails.
    long min = -1, max = -1, def = -1;
    getDefaultColorTempture(&min, &max, &def);
    return 0 < min && min < max && min <= def && def <= max;
}
