#pragma once
// The border fill of a band of image rows, written where a frame's view puts
// those rows, for the methods that split a frame into bands.
#include "isp/demosaic/bayer_border_fill.h"
#include "isp/demosaic/bayer_view.h"
#include "isp/demosaic/row_range.h"

namespace vandrel {

// `rows` must lie within the frame.
inline void FillBorderRows(const BayerView<uint16_t>& v, uint8_t code, const uint8_t* channelMap,
                           RowRange rows) {
    InterpolateBayerRowsUshort(code, channelMap, v.raw, v.Row(rows.begin), v.RowStep(), v.width,
                               v.height, v.depth, v.channels, rows.begin, rows.end);
}
inline void FillBorderRows(const BayerView<uint8_t>& v, uint8_t code, const uint8_t* channelMap,
                           RowRange rows) {
    InterpolateBayerRowsByte(code, channelMap, v.raw, v.Row(rows.begin), v.RowStep(), v.width,
                             v.height, v.depth, v.channels, rows.begin, rows.end);
}

}  // namespace vandrel
