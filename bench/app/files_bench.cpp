// The image files: a FITS write and read of a 5472 x 3648 x 3 8-bit image
// beside one fwrite or fread of the same bytes on the same file system, and
// the small TIFF reader's frame data and one channel of an interleaved RGB
// frame of about 100 MB beside one fread of the whole file.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_files.h"
#include "files/fits.h"
#include "files/small_tiff_reader.h"
#include "harness.h"

namespace vandrel::bench {
namespace {

// Times whole-file work against plain reads and writes of a comparable number of bytes. The FITS
// pair writes or reads one generated pixel buffer through CFits and, as the baseline, through the
// raw file helpers. The TIFF pair opens, reads and closes one RGB file per pass, and both of its
// comparisons share a single baseline. Input files are prepared before the loops, so only the
// repeated work is timed.
constexpr FrameSize kFitsImage{5472, 3648};
constexpr FrameSize kTiffImage{5800, 5800};

const std::vector<uint8_t>& FitsPixels() {
    // Three bytes per pixel, 59,885,568 in all; the FITS files and the raw files both take their
    // content from here.
    return RandomBytes(kFitsImage.Pixels() * 3, 41);
}

VANDREL_ISP_BENCH(FitsFiles) {
    AddComparison(
        {"FITS write 8-bit RGB", "fwrite of the bytes", kFitsImage, 6.0},
        [](benchmark::State& state) {
            const std::vector<uint8_t>& pixels = FitsPixels();
            const std::string path = BenchPath("write.fits");
            for (auto _ : state) {
                std::remove(path.c_str());  // the writer never replaces a file
                if (!CFits::io().write(path.c_str(), kFitsImage.width, kFitsImage.height,
                                       pixels.data(), 3, 8)) {
                    state.SkipWithError("CFits::write failed");
                    // SkipWithError only marks the run as failed; leaving the loop needs the
                    // break.
                    break;
                }
            }
            std::remove(path.c_str());
        },
        [](benchmark::State& state) {
            const std::vector<uint8_t>& pixels = FitsPixels();
            const std::string path = BenchPath("write.raw");
            for (auto _ : state) {
                // The baseline removes its file too, so both sides pay for a deletion and a newly
                // created file in each pass.
                std::remove(path.c_str());
                if (!WriteWholeFile(path, pixels)) {
                    state.SkipWithError("fwrite failed");
                    break;
                }
            }
            std::remove(path.c_str());
        });
    AddComparison(
        {"FITS read 8-bit RGB", "fread of the bytes", kFitsImage, 6.0},
        [](benchmark::State& state) {
            const std::string path = BenchPath("read.fits");
            // A file left by an earlier run would stop the write below, since the writer does not
            // replace files.
            std::remove(path.c_str());
            CFits::io().write(path.c_str(), kFitsImage.width, kFitsImage.height,
                              FitsPixels().data(), 3, 8);
            for (auto _ : state) {
                int w, h, planes, bitpix;
                void* data = CFits::io().read(path.c_str(), &w, &h, &planes, &bitpix);
                if (!data) {
                    state.SkipWithError("CFits::read failed");
                    break;
                }
                benchmark::DoNotOptimize(data);
                // The caller owns the returned buffer and must release it with free. Doing so
                // inside the loop keeps memory use flat and is matched in the baseline, whose
                // vector is also destroyed in each pass.
                std::free(data);
            }
        },
        [](benchmark::State& state) {
            const std::string path = BenchPath("read.raw");
            WriteWholeFile(path, FitsPixels());
            for (auto _ : state) {
                // As the reader does: a new buffer for every image.
                std::vector<uint8_t> buffer;
                benchmark::DoNotOptimize(ReadWholeFile(path, buffer));
            }
        });
}

VANDREL_ISP_BENCH(TiffReader) {
    const auto freadOfTheFile = [](benchmark::State& state) {
        const std::string& path = RgbTiff(kTiffImage.width, kTiffImage.height);
        std::vector<uint8_t> buffer;
        // An untimed first read, so the timed passes do not include the first access to the file.
        // The buffer stays outside the loop because the TIFF side reuses its buffer as well.
        ReadWholeFile(path, buffer);
        for (auto _ : state) benchmark::DoNotOptimize(ReadWholeFile(path, buffer));
    };
    AddComparison(
        {"TIFF getFrameData RGB 1 row/strip", "fread of the file", kTiffImage, 6.0},
        [](benchmark::State& state) {
            const std::string& path = RgbTiff(kTiffImage.width, kTiffImage.height);
            std::vector<uint8_t> buffer(kTiffImage.Pixels() * 3);
            for (auto _ : state) {
                // Opening and closing are part of each timed pass, as the baseline also starts
                // from the path every time.
                SmallTiffReaderState* r = SmallTiffReader_open(path.c_str());
                const uint64_t size = SmallTiffReader_getFrameDataSize(r);
                // The size is compared first, so pixels are read only when the file's frame fills
                // the buffer exactly: 5800 * 5800 * 3 = 100,920,000 bytes.
                if (size != buffer.size() ||
                    !SmallTiffReader_getFrameData(r, buffer.data(), buffer.size())) {
                    state.SkipWithError("getFrameData failed");
                }
                SmallTiffReader_close(r);
                benchmark::ClobberMemory();
            }
        },
        freadOfTheFile);
    AddComparison(
        {"TIFF getSampleData green of RGB", "fread of the file", kTiffImage, 4.0},
        [](benchmark::State& state) {
            const std::string& path = RgbTiff(kTiffImage.width, kTiffImage.height);
            // One byte per pixel, 33,640,000 in all, a third of the frame; the baseline still
            // reads the whole file.
            std::vector<uint8_t> green(kTiffImage.Pixels());
            for (auto _ : state) {
                SmallTiffReaderState* r = SmallTiffReader_open(path.c_str());
                // Channels count from 0, so 1 selects green: bytes 1, 4, 7 and so on of each
                // interleaved row.
                if (!SmallTiffReader_getSampleData(r, green.data(), 1)) {
                    state.SkipWithError("getSampleData failed");
                }
                SmallTiffReader_close(r);
                benchmark::ClobberMemory();
            }
        },
        freadOfTheFile);
}

}  // namespace
}  // namespace vandrel::bench
