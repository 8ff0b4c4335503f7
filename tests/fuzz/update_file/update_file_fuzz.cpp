// Any bytes as a firmware update file: its digest, the header's lines and
// the images they place; an FPGA image found inside goes through its checks.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "settings/firmware/fpga_image.h"
#include "settings/firmware/update_file.h"

namespace {

void CheckFpga(const uint8_t* data, uint32_t length) {
    const auto image = vandrel::FpgaImage::Open(data, length);
    if (!image) return;
    image->KnownKind();
    image->CheckValueHolds();
    image->DeviceMatches(0x12345678);
    for (uint8_t id = 0; id < 12; ++id) image->Block(id);
    for (uint32_t k = 0; k < 4; ++k) image->ComponentFrames(k);
    image->ComponentsFit(0, 3, vandrel::fpgaimage::kComponentDataBlock);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CheckFpga(data, static_cast<uint32_t>(size));
    if (size < vandrel::kUpdateMinFileBytes) return 0;
    vandrel::UpdateFile file;
    file.bytes.assign(data, data + size);
    vandrel::UpdateDigestMatches(file.bytes);
    if (vandrel::ParseUpdateHeader(file.Body(), file.BodyLength(), file.header) < 0) return 0;
    vandrel::MatchesModel(file.header, vandrel::NormaliseModelName("Model06"));
    const size_t imageArea = file.BodyLength() - vandrel::kUpdateHeaderArea;
    for (const vandrel::UpdateImage* image : {&file.header.firmware, &file.header.fpga}) {
        if (!image->present) continue;
        // What the header places must lie inside the file.
        if (uint64_t{image->offset} + image->length > imageArea) __builtin_trap();
        if (image == &file.header.fpga) CheckFpga(file.ImageData(*image), image->length);
    }
    return 0;
}
