/*
 * Edits a 24-bit image in place, by rows or by pixels, and tells from a host's identity strings
 * whether it wants the rows turned over.
 */
#include "twain/device/image_rows.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace vandrel::twain {
namespace {

std::string_view Field(const TW_STR32& text) {
    // The length is bounded by the field's size, so a text that fills the field without a
    // terminator is not read past its end.
    return {text, strnlen(text, sizeof text)};
}

}  // namespace

void FlipRows(uint8_t* image, uint32_t stride, uint32_t height) {
    // Half the height is enough, as each step swaps a pair: with 5 rows, 0 and 4 then 1 and 3
    // change places and row 2 stays.
    for (uint32_t i = 0; i < height / 2; ++i)
        std::swap_ranges(image + uint64_t{i} * stride, image + uint64_t{i} * stride + stride,
                         image + uint64_t{height - 1 - i} * stride);
}

void SwapRedBlue(uint8_t* image, uint32_t stride, uint32_t width, uint32_t height) {
    for (uint32_t y = 0; y < height; ++y) {
        // Starting afresh from the stride skips the padding behind the last pixel of the row
        // before.
        uint8_t* pixel = image + uint64_t{y} * stride;
        for (uint32_t x = 0; x < width; ++x, pixel += 3) std::swap(pixel[0], pixel[2]);
    }
}

bool HostWantsRowsFlipped(const TW_IDENTITY& application) {
    const std::string_view product = Field(application.ProductName);
    const std::string_view maker = Field(application.Manufacturer);
    return product.find("Image-Pro Plus") != std::string_view::npos ||
           maker.find("Cybernetics") != std::string_view::npos ||
           maker.find("Adobe") != std::string_view::npos;
}

}  // namespace vandrel::twain
