// Any bytes as a correction file: its header read and matched to a frame of
// its own width, height and depth (bounded), then its planes read.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "control/field_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    FILE* raw = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!raw) return 0;
    vandrel::FileHandle file(raw);
    vandrel::FieldFileHeader header;
    if (!vandrel::ReadFieldHeader(file.get(), header)) return 0;
    const uint64_t samples = uint64_t{header.width} * header.height;
    const uint64_t bytes = samples * (header.bitDepth > 8 ? 2 : 1);
    if (bytes == 0 || bytes > (1u << 20)) return 0;
    std::vector<uint8_t> a(bytes), b(bytes);
    const vandrel::FieldFilePlane planes[] = {{a.data(), a.size()}, {b.data(), b.size()}};
    vandrel::ReadFieldPlanes(file.get(), planes, 2);
    return 0;
}
