/*
 * Moves correction tables between caller-owned buffers and a file through C stdio. Writing is one
 * call that opens, fills and closes the file. Reading takes three on one stream, open, header,
 * planes, in that order, because the stream position carries over. Signature, size and depth are
 * passed on uncompared; that is up to the caller.
 */
#include "control/field_file.h"

#include <cstring>

namespace vandrel {
namespace {

constexpr uint8_t kSignatures[3][kFieldSignatureBytes] = {
    {0x16, 0x97, 0x9b, 0x49, 0x41, 0xa2, 0xe8, 0x4e, 0xb1, 0x9f, 0x9f, 0xb4, 0xe9, 0x0f, 0xe5,
     0x17},  // flat field
    {0x6c, 0x6a, 0x0a, 0xf6, 0x15, 0x51, 0xa8, 0x4e, 0x9d, 0xb0, 0x30, 0x1f, 0x74, 0xbe, 0xbe,
     0x7f},  // dark field
    {0x70, 0x7b, 0x72, 0x2a, 0x24, 0xd2, 0x6a, 0x46, 0xa3, 0x29, 0x82, 0x1c, 0xa1, 0xf3, 0x1d,
     0x91},  // fixed pattern
};

// Shifts fix the byte order whatever the host's is: 1280 (0x500) is stored as 00 05 00 00.
void PutU32(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t GetU32(const uint8_t* at) {
    return uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
}

}  // namespace

const uint8_t* FieldSignature(FieldKind kind) {
    // The enum value is the row index, so the rows of kSignatures must keep the order of
    // FieldKind.
    return kSignatures[static_cast<int>(kind)];
}

HRESULT WriteFieldFile(const FilePath& path, const FieldFileHeader& header,
                       const FieldFilePlane* planes, size_t count) {
    // Mode "wb" empties an existing file at once, so a later failure cannot bring its old content
    // back.
    FileHandle file(path.Open("wb"));
    if (!file) return E_INVALIDARG;
    uint8_t head[kFieldHeaderBytes];
    std::memcpy(head, header.signature, kFieldSignatureBytes);
    PutU32(head + 16, header.width);
    PutU32(head + 20, header.height);
    head[24] = header.bitDepth;
    bool whole = std::fwrite(head, 1, sizeof head, file.get()) == sizeof head;
    for (size_t i = 0; whole && i < count; ++i)
        whole = std::fwrite(planes[i].data, 1, planes[i].bytes, file.get()) == planes[i].bytes;
    // The data reach the file only when the close succeeds.
    const bool closed = std::fclose(file.release()) == 0;
    return whole && closed ? S_OK : E_FAIL;
}

FileHandle OpenFieldFile(const FilePath& path) {
    return FileHandle(path.Open("rb"));
}

bool ReadFieldHeader(FILE* file, FieldFileHeader& header) {
    uint8_t head[kFieldHeaderBytes];
    if (std::fread(head, 1, sizeof head, file) != sizeof head) return false;
    std::memcpy(header.signature, head, kFieldSignatureBytes);
    header.width = GetU32(head + 16);
    header.height = GetU32(head + 20);
    header.bitDepth = head[24];
    return true;
}

// Planes before the short one are already overwritten on failure, so read into buffers that can be
// thrown away.
bool ReadFieldPlanes(FILE* file, const FieldFilePlane* planes, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (std::fread(planes[i].data, 1, planes[i].bytes, file) != planes[i].bytes) return false;
    return true;
}

}  // namespace vandrel
