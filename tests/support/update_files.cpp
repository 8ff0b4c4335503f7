/*
 * Builds update files and FPGA programming images in memory for tests. An update body is a
 * 1024-byte header area with the images behind it; it is scrambled first, and the MD5 digest of
 * the scrambled bytes goes in front. An FPGA image is a header, a block table, the blocks and a
 * closing CRC. Digest and CRC describe the bytes as they stand, so a test that edits a finished
 * buffer must seal it again to keep it valid. UpdateKeyScope changes the environment of the whole
 * process.
 */
#include "support/update_files.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "settings/firmware/fpga_image.h"
#include "settings/firmware/md5.h"

namespace vandrel::test {

ScrambleKey UpdateTestKey() {
    return *ParseScrambleKey(UpdateTestKeyText());
}

std::string UpdateTestKeyText() {
    return "5ac31e9b47d2";
}

UpdateKeyScope::UpdateKeyScope(const std::string& text) {
    // The old value is copied because setenv may invalidate the pointer from getenv. `had_` keeps
    // a variable that was set but empty apart from one that was not set.
    if (const char* old = std::getenv(kScrambleKeyVariable)) {
        had_ = true;
        old_ = old;
    }
    setenv(kScrambleKeyVariable, text.c_str(), 1);
}

UpdateKeyScope::~UpdateKeyScope() {
    if (had_)
        setenv(kScrambleKeyVariable, old_.c_str(), 1);
    else
        unsetenv(kScrambleKeyVariable);
}

std::vector<uint8_t> PatternBytes(size_t n, uint32_t seed) {
    std::vector<uint8_t> out(n);
    // The + 1 starts seed 0 at 1; a zero state would stay zero through the shifts and
    // exclusive-ors below.
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < n; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        out[i] = static_cast<uint8_t>(x >> 11);
    }
    return out;
}

std::vector<uint8_t> MakeUpdateBody(const std::string& header, const std::vector<uint8_t>& images,
                                    bool terminate) {
    constexpr size_t kArea = 1024;
    // A terminated header may have 1023 characters, an unterminated one the full 1024.
    if (header.size() + (terminate ? 1 : 0) > kArea)
        throw std::invalid_argument("header longer than its area");
    std::vector<uint8_t> body(kArea + images.size(), 0);
    // Without a terminator the rest of the area is filled with 'x', so the filler offers a parser
    // no NUL to stop at.
    std::fill(body.begin(), body.begin() + kArea, terminate ? 0 : 'x');
    std::copy(header.begin(), header.end(), body.begin());
    std::copy(images.begin(), images.end(), body.begin() + kArea);
    return body;
}

void SealUpdateFile(std::vector<uint8_t>& file) {
    // The first 16 bytes are the digest's own place and stay out of it. The file must have at
    // least those 16, or the size wraps around.
    const Md5Digest digest = Md5(file.data() + 16, file.size() - 16);
    std::memcpy(file.data(), digest.data(), 16);
}

std::vector<uint8_t> MakeUpdateFile(const std::string& header, const std::vector<uint8_t>& images,
                                    const ScrambleKey& key, bool terminate) {
    std::vector<uint8_t> body = MakeUpdateBody(header, images, terminate);
    Scramble(key, body.data(), body.size());
    std::vector<uint8_t> file(16, 0);
    file.insert(file.end(), body.begin(), body.end());
    SealUpdateFile(file);
    return file;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

// Writes the low `width` bytes, lowest first: 0x1234 in width 2 gives 34 12. at() throws if the
// field passes the end.
void PutLittle(std::vector<uint8_t>& bytes, size_t offset, uint32_t value, size_t width) {
    for (size_t i = 0; i < width; ++i)
        bytes.at(offset + i) = static_cast<uint8_t>(value >> (8 * i));
}

void SealFpgaImage(std::vector<uint8_t>& bytes) {
    const auto n = static_cast<uint32_t>(bytes.size());
    // The CRC covers all but the last two bytes, which receive it, so the image must already
    // include room for them.
    PutLittle(bytes, n - 2, Crc16Kermit(bytes.data(), n - 2), 2);
}

namespace {

constexpr uint32_t kTableOffset = 64;

// Component counts as consecutive 22-bit fields, least significant bit first.
std::vector<uint8_t> PackCounts(const std::vector<uint32_t>& frames) {
    std::vector<uint8_t> out((frames.size() * 22 + 7) / 8, 0);
    for (size_t k = 0; k < frames.size(); ++k)
        for (uint32_t bit = 0; bit < 22; ++bit)
            if (frames[k] >> bit & 1) {
                // The fields run across byte borders. Counts {3, 2} take 44 bits in 6 bytes: bit 1
                // of the second count is bit 23 overall, the top bit of byte 2, giving 03 00 80 00
                // 00 00.
                const size_t at = k * 22 + bit;
                out[at / 8] |= static_cast<uint8_t>(1u << (at % 8));
            }
    return out;
}

}  // namespace

FpgaImageFile BuildFpgaImage(const FpgaImageSpec& spec) {
    uint64_t total = 0;
    for (uint32_t f : spec.frames) total += f;
    // Replaces only the amount of data; the counts block still packs spec.frames, so a test can
    // make the two disagree.
    if (spec.dataFrames >= 0) total = static_cast<uint64_t>(spec.dataFrames);
    FpgaImageFile out;
    out.frames = PatternBytes(static_cast<size_t>(total) * 16, 77);

    struct Block {
        uint8_t id;
        std::vector<uint8_t> bytes;
    };
    std::vector<Block> blocks;
    if (spec.countsBlock) blocks.push_back({5, PackCounts(spec.frames)});
    if (spec.keyA.size()) blocks.push_back({6, spec.keyA});
    if (spec.keyB.size()) blocks.push_back({7, spec.keyB});
    if (spec.wholeData) blocks.push_back({8, out.frames});
    if (spec.componentData) blocks.push_back({9, out.frames});

    // Each table entry has 9 bytes: the id, a 4-byte offset and a 4-byte length. The default three
    // blocks end the table at 64 + 27 = 91.
    std::vector<uint8_t> image(kTableOffset + 9 * blocks.size(), 0);
    std::memcpy(image.data(), spec.kind.data(), std::min<size_t>(4, spec.kind.size()));
    image[fpgaimage::kTableOffsetByte] = kTableOffset;
    image[kTableOffset - 1] = static_cast<uint8_t>(blocks.size());
    PutLittle(image, fpgaimage::kDeviceIdOffset, spec.expectedId, 4);
    PutLittle(image, fpgaimage::kDeviceMaskOffset, spec.idMask, 4);
    PutLittle(image, fpgaimage::kFirstComponentOffset, spec.first, 2);
    PutLittle(image, fpgaimage::kComponentCountOffset, static_cast<uint32_t>(spec.frames.size()),
              2);
    PutLittle(image, fpgaimage::kLastComponentOffset, spec.last, 2);
    for (size_t i = 0; i < blocks.size(); ++i) {
        const size_t entry = kTableOffset + 9 * i;
        image[entry] = blocks[i].id;
        // The block is appended after its entry is written, so the current size is its offset. By
        // default block 5 starts at 91, block 8 at 97 and block 9 at 177.
        PutLittle(image, entry + 1, static_cast<uint32_t>(image.size()), 4);
        PutLittle(image, entry + 5, static_cast<uint32_t>(blocks[i].bytes.size()), 4);
        if (blocks[i].id == 8) out.dataOffset = static_cast<uint32_t>(image.size());
        image.insert(image.end(), blocks[i].bytes.begin(), blocks[i].bytes.end());
    }
    image.resize(image.size() + 2);  // the check value
    // The length counts the two check bytes, so it follows the resize (259 by default), and it
    // comes before the seal because the CRC covers it.
    PutLittle(image, fpgaimage::kLengthOffset, static_cast<uint32_t>(image.size()), 4);
    SealFpgaImage(image);
    out.tableOffset = kTableOffset;
    out.bytes = std::move(image);
    return out;
}

}  // namespace vandrel::test
