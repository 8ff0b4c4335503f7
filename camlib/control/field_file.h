#pragma once
// The correction file of the flat-field, dark-field and fixed-pattern
// corrections (little-endian, no padding): a 16-byte kind signature, the
// width and height (u32 each), the bit depth of the pipeline that wrote it
// (u8: 8 for the 8-bit pipeline, else its sample depth), then one plane (raw
// and GMCY streams) or three (red, green, blue: RGB and YUV streams) of
// width x height samples in the rows of the pipeline's frames.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "base/wide_path.h"
#include "pipeline/pl_corrections.h"
#include "vandrelcam.h"

namespace vandrel {

constexpr size_t kFieldSignatureBytes = 16;
constexpr size_t kFieldHeaderBytes = 25;

// The kind's signature, written and compared byte for byte.
const uint8_t* FieldSignature(FieldKind kind);

struct FieldFileHeader {
    uint8_t signature[kFieldSignatureBytes] = {};
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t bitDepth = 0;
};

// One plane's bytes as they stand in the file.
struct FieldFilePlane {
    void* data;
    size_t bytes;
};

struct FileClose {
    void operator()(FILE* f) const { std::fclose(f); }
};
using FileHandle = std::unique_ptr<FILE, FileClose>;

// Writes the header, then the planes, to a new file at `path`: 0 when every
// byte was written, 0x80070057 when the file cannot be made, 0x80004005 on a
// short write (the file is then left as far as it got).
HRESULT WriteFieldFile(const FilePath& path, const FieldFileHeader& header,
                       const FieldFilePlane* planes, size_t count);

// Opens `path` for reading; null when it cannot be opened.
FileHandle OpenFieldFile(const FilePath& path);
// Reads the 25-byte header; false when the file is shorter.
bool ReadFieldHeader(FILE* file, FieldFileHeader& header);
// Reads the planes after the header; false at the first short plane.
bool ReadFieldPlanes(FILE* file, const FieldFilePlane* planes, size_t count);

}  // namespace vandrel
