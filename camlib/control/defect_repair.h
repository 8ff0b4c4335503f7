#pragma once
// The repair of the camera's listed defect pixels in a raw frame, before any
// other stage looks at it.
#include <cstdint>

#include "isp/correct/interpolate_defects.h"
#include "pipeline/front_buffer.h"

namespace vandrel {

// A raw frame as the repair sees it: `width` x `height` pixels in unpadded
// rows, covering the sensor rectangle whose top-left corner is (left, top),
// and the region of interest to repair inside it (null: the whole frame).
// Entries are in sensor coordinates.
struct DefectFrame {
    uint8_t* data = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t left = 0;
    int32_t top = 0;
    const PlRect* region = nullptr;  // right and bottom exclusive
};

// Each listed pixel from its neighbours `distance` pixels away (1 on
// monochrome sensors, 2, the nearest of the same colour, on Bayer sensors).
// Without a region the entries are prepared for the frame: interior ones
// take the mean of their left, right, upper and lower neighbours; the others
// copy their right neighbour near the left edge, their left one near the
// right edge, else the one in the next row near the top, the previous row
// near the bottom, else the mean. With a region only entries inside it are
// repaired, by the same rules within the region's bounds.
void CorrectDefectsUshort(uint32_t count, const DefectRecord* entries, const DefectFrame& frame,
                          int32_t distance);
void CorrectDefectsByte(uint32_t count, const DefectRecord* entries, const DefectFrame& frame,
                        int32_t distance);
// The same on RGB888 frames (three bytes a pixel), neighbours one pixel away,
// each colour on its own.
void CorrectDefectsRgb(uint32_t count, const DefectRecord* entries, const DefectFrame& frame);

}  // namespace vandrel
