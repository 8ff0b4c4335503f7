// Feeds every input to the small TIFF reader as a file and walks it the way
// a caller would: every directory of the chain, every sample channel and the
// frame data, into buffers of exactly the sizes the reader names, so that a
// read or write past them, a leak or a loop without end shows.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "files/small_tiff_reader.h"

namespace {

constexpr uint64_t kLargestBuffer = uint64_t{16} << 20;

const std::string& inputPath() {
    static const std::string path = [] {
        const char* dir = std::getenv("TMPDIR");
        std::string name = std::string(dir && *dir ? dir : "/tmp") + "/tiff-fuzz-XXXXXX";
        const int fd = mkstemp(name.data());
        if (fd >= 0) close(fd);
        return name;
    }();
    return path;
}

void exerciseFrame(SmallTiffReaderState* r) {
    const uint64_t bytes = SmallTiffReader_getBitsPerSample(r) / 8;
    const uint64_t size = uint64_t{SmallTiffReader_getWidth(r)} * SmallTiffReader_getHeight(r) *
                          (bytes == 0 ? 1 : bytes);
    if (size <= kLargestBuffer) {
        std::vector<uint8_t> channel(size);
        const uint16_t samples = SmallTiffReader_getSamplesPerPixel(r);
        for (uint16_t s = 0; s <= samples && s < 5; ++s)
            SmallTiffReader_getSampleData(r, channel.data(), s);
    }
    const uint64_t frame = SmallTiffReader_getFrameDataSize(r);
    if (frame <= kLargestBuffer) {
        std::vector<uint8_t> data(frame);
        SmallTiffReader_getFrameData(r, data.data(), frame);
        if (frame > 0) SmallTiffReader_getFrameData(r, data.data(), frame - 1);
    }
    SmallTiffReader_getImageDescription(r);
    SmallTiffReader_getXResolution(r);
    SmallTiffReader_getLastError(r);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* file = std::fopen(inputPath().c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    SmallTiffReaderState* r = SmallTiffReader_open(inputPath().c_str());
    if (!r) return 0;
    SmallTiffReader_countFrames(r);
    int frames = 0;
    do {
        if (frames++ < 4) exerciseFrame(r);
    } while (SmallTiffReader_readNext(r));
    SmallTiffReader_countFrames(r);
    SmallTiffReader_close(r);
    return 0;
}
