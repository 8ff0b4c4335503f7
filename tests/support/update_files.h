#pragma once
// Test writers of the update engine's inputs: update files (digest, scrambled
// body with its header and images) and FPGA programming images (header,
// lookup table, blocks, check value), each built from a few fields so a test
// states only what it changes.
#include <cstdint>
#include <string>
#include <vector>

#include "settings/firmware/scramble_key.h"

namespace vandrel::test {

// The key stream setting the tests give the library.
ScrambleKey UpdateTestKey();
std::string UpdateTestKeyText();

// Sets the key variable for the life of the object (and restores it).
class UpdateKeyScope {
  public:
    explicit UpdateKeyScope(const std::string& text = UpdateTestKeyText());
    ~UpdateKeyScope();
    UpdateKeyScope(const UpdateKeyScope&) = delete;
    UpdateKeyScope& operator=(const UpdateKeyScope&) = delete;

  private:
    bool had_ = false;
    std::string old_;
};

// Bytes of a deterministic pattern.
std::vector<uint8_t> PatternBytes(size_t n, uint32_t seed);

// An update file: the digest, then the body: `header` and its NUL (none with
// `terminate` false: the header area is then all text), zeros up to 1024,
// then `images`; the body scrambled with `key`.
std::vector<uint8_t> MakeUpdateFile(const std::string& header, const std::vector<uint8_t>& images,
                                    const ScrambleKey& key = UpdateTestKey(),
                                    bool terminate = true);
// The body of such a file before scrambling (for the parser's tests).
std::vector<uint8_t> MakeUpdateBody(const std::string& header, const std::vector<uint8_t>& images,
                                    bool terminate = true);
// Recomputes the digest of a file whose body a test changed.
void SealUpdateFile(std::vector<uint8_t>& file);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// An FPGA programming image.
struct FpgaImageSpec {
    std::string kind = "Acte";
    uint32_t expectedId = 0x0F8101CF;
    uint32_t idMask = 0xFFFFFFFF;
    std::vector<uint32_t> frames = {3, 2};  // frames of components 1, 2, ...
    int dataFrames = -1;                    // frames in the data blocks; -1: their sum
    uint16_t first = 1, last = 2;           // the component range of action 3
    std::vector<uint8_t> keyA, keyB;        // 32 bytes, or none (no block 6 / 7)
    bool countsBlock = true;                // block 5
    bool wholeData = true;                  // block 8
    bool componentData = true;              // block 9
};

struct FpgaImageFile {
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> frames;  // the frame bytes of blocks 8 and 9 (the same)
    uint32_t tableOffset = 0;
    uint32_t dataOffset = 0;  // of block 8
};
FpgaImageFile BuildFpgaImage(const FpgaImageSpec& spec = {});

// Little-endian field writes into an image; the check value is written again
// after any change.
void PutLittle(std::vector<uint8_t>& bytes, size_t offset, uint32_t value, size_t width);
void SealFpgaImage(std::vector<uint8_t>& bytes);

}  // namespace vandrel::test
