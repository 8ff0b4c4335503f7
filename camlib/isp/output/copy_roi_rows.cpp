/*
 * Packs a crop rectangle to the front of its own buffer without row gaps, then moves the bytes
 * that followed the full frame up behind it.
 */
#include "isp/output/copy_roi_rows.h"

#include <cstring>

namespace vandrel {

HRESULT CopyRoiRows(uint8_t* buffer, size_t bufferSize, int32_t fullWidth, int32_t fullHeight,
                    const CropRect& crop, uint8_t bytesPerPixel, size_t extraLength) {
    if (!buffer || fullWidth <= 0 || fullHeight <= 0 || bytesPerPixel == 0) return E_INVALIDARG;
    if (crop.x < 0 || crop.y < 0 || crop.width <= 0 || crop.height <= 0) return E_INVALIDARG;
    // Subtracting avoids the overflow that crop.x + crop.width could cause.
    if (crop.width > fullWidth - crop.x || crop.height > fullHeight - crop.y) return E_INVALIDARG;
    const size_t fullRow = static_cast<size_t>(fullWidth) * bytesPerPixel;
    const size_t frameBytes = fullRow * fullHeight;
    if (frameBytes > bufferSize || extraLength > bufferSize - frameBytes) return E_INVALIDARG;

    const size_t cropRow = static_cast<size_t>(crop.width) * bytesPerPixel;
    const uint8_t* from = buffer + fullRow * crop.y + static_cast<size_t>(crop.x) * bytesPerPixel;
    if (from != buffer || cropRow != fullRow) {
        // Going top down, a row's target never passes its source, so no unread row is overwritten.
        for (int32_t j = 0; j < crop.height; ++j) {
            std::memmove(buffer + cropRow * j, from + fullRow * j, cropRow);
        }
    }
    // Comes last, since its target may overlap rows still to be moved.
    if (extraLength) std::memmove(buffer + cropRow * crop.height, buffer + frameBytes, extraLength);
    return S_OK;
}

}  // namespace vandrel
