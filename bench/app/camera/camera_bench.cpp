// The camera base's frame roads at 1920 x 1080: dark-field subtraction
// beside OpenCV's saturating subtract, one accumulation step beside
// cv::add into 16-bit sums, createImage beside a memcpy of the frame, a
// FITS write beside a plain write() of its bytes, and the quick save of a
// frame (copy, watermark, JPEG at quality 100) beside QImage::save alone.
#include <opencv2/core.hpp>

#include <fcntl.h>
#include <unistd.h>
#include <QApplication>
#include <QTemporaryDir>
#include <cstring>
#include <memory>
#include <vector>

#include "bench_application.h"
#include "camera/base/camera.h"
#include "camera/base/dfc.h"
#include "files/image_files.h"
#include "harness.h"
#include "measure/exiv2_manager.h"

namespace vandrel::bench {
namespace {

constexpr FrameSize kHd{1920, 1080};

// 1920 x 3 is a multiple of 4: frame rows and dark rows have the same length.
size_t HdBytes() {
    // 1920 * 3 * 1080 = 6,220,800 bytes, with no padding between rows.
    return static_cast<size_t>(kHd.width) * 3 * kHd.height;
}

// A frame of the size as an image, made once.
const QImage& HdImage() {
    static const QImage image = ZxCamera::createImage(RandomBytes(HdBytes(), 11).data(), kHd.width,
                                                      kHd.height, QImage::Format_RGB888);
    return image;
}

// Files are written into a fresh folder and removed after each step, so
// every write makes a new file as a capture does.
QString BenchFile(const QTemporaryDir& dir, const char* name) {
    return dir.filePath(QString::fromLatin1(name));
}

// Each comparison takes the program's own road first and its reference second. What a body does
// before its loop is set-up and stays out of the time, so buffers, dark frames and folders are
// prepared there. Work needed between iterations, such as removing a file, sits between
// PauseTiming and ResumeTiming.
VANDREL_ISP_BENCH(CameraFrameRoads) {
    AddComparison(
        {"dark-field correction 8UC3", "cv::subtract 8UC3", kHd, 1.5},
        [](benchmark::State& state) {
            ZxDfc dfc;
            dfc.initDfc(kHd.width, kHd.height, 1, nullptr, nullptr);
            std::vector<uint8_t> dark(RandomBytes(HdBytes(), 3));
            // Scales the dark bytes down to 0..31 (255 / 8 = 31, 200 / 8 = 25). The vector is this
            // body's own copy, so it can be changed.
            for (uint8_t& b : dark) b /= 8;
            dfc.dfcRender(dark.data());
            dfc.enableDfc(true);
            std::vector<uint8_t> frame(RandomBytes(HdBytes(), 5));
            for (auto _ : state) {
                dfc.dfc(frame.data());
                // Makes the compiler treat memory as observed, so the pixel stores of each pass
                // cannot be dropped as unused.
                benchmark::ClobberMemory();
            }
        },
        [](benchmark::State& state) {
            std::vector<uint8_t> dark(RandomBytes(HdBytes(), 3));
            std::vector<uint8_t> frame(RandomBytes(HdBytes(), 5));
            // These Mats only wrap the vectors' memory without copying it, so the vectors must
            // outlive them.
            cv::Mat d(kHd.height, kHd.width, CV_8UC3, dark.data());
            cv::Mat f(kHd.height, kHd.width, CV_8UC3, frame.data());
            for (auto _ : state) {
                // Works in place, so the frame gets darker with each pass and stops at 0: a byte
                // of 200 over a dark value of 90 goes to 110, 20, then 0.
                cv::subtract(f, d, f);
                benchmark::ClobberMemory();
            }
        });
    AddComparison(
        {"dark-field accumulation step", "cv::add into CV_16UC3", kHd, 1.5},
        [](benchmark::State& state) {
            const std::vector<uint8_t>& frame = RandomBytes(HdBytes(), 7);
            ZxDfc dfc;
            dfc.initDfc(kHd.width, kHd.height, ZxDfc::kMaxFrames, nullptr, nullptr);
            int n = 0;
            for (auto _ : state) {
                // n is the number of the frame about to be handed in. Before it would be the
                // kMaxFrames-th, the accumulation is set up anew outside the timing and that frame
                // becomes number 1 of the next run. With a limit of 10, nine steps would be timed
                // and the tenth would start over, so no timed step is ever the one that completes
                // a run.
                if (++n == ZxDfc::kMaxFrames) {
                    state.PauseTiming();
                    dfc.initDfc(kHd.width, kHd.height, ZxDfc::kMaxFrames, nullptr, nullptr);
                    dfc.initDfc(kHd.width, kHd.height, ZxDfc::kMaxFrames, nullptr, nullptr);
                    n = 1;
                    state.ResumeTiming();
                }
                dfc.dfcRender(frame.data());
                benchmark::ClobberMemory();
            }
        },
        [](benchmark::State& state) {
            const std::vector<uint8_t>& frame = RandomBytes(HdBytes(), 7);
            // The Mat constructor takes a non-const pointer, hence the cast; cv::add only reads
            // this input, so the const frame stays unchanged.
            cv::Mat f(kHd.height, kHd.width, CV_8UC3, const_cast<uint8_t*>(frame.data()));
            cv::Mat sums = cv::Mat::zeros(kHd.height, kHd.width, CV_16UC3);
            for (auto _ : state) {
                // The output type has to be named because the inputs differ in depth (16 and 8
                // bits). The sums saturate: a byte of 255 reaches 65535 after 257 passes and stays
                // there, with the work per pass unchanged.
                cv::add(sums, f, sums, cv::noArray(), CV_16UC3);
                benchmark::ClobberMemory();
            }
        });
    AddComparison(
        {"createImage RGB888", "memcpy of the frame", kHd, 1.3},
        [](benchmark::State& state) {
            const std::vector<uint8_t>& frame = RandomBytes(HdBytes(), 9);
            for (auto _ : state) {
                // The image lives for one iteration only, so releasing it is timed along with
                // making it, as the reference's buffer is.
                QImage image = ZxCamera::createImage(frame.data(), kHd.width, kHd.height,
                                                     QImage::Format_RGB888);
                // constBits reads the pointer without the detach that bits() may cause, which
                // would add a copy to the time.
                benchmark::DoNotOptimize(image.constBits());
            }
        },
        [](benchmark::State& state) {
            const std::vector<uint8_t>& frame = RandomBytes(HdBytes(), 9);
            for (auto _ : state) {
                // A fresh buffer each time, as an image is, left unfilled.
                std::unique_ptr<uint8_t[]> copy(new uint8_t[frame.size()]);
                std::memcpy(copy.get(), frame.data(), frame.size());
                benchmark::DoNotOptimize(copy.get());
            }
        });
    AddComparison(
        {"quick-save FITS write 8-bit RGB", "write() of its bytes", kHd, 2.0},
        [](benchmark::State& state) {
            QTemporaryDir dir;
            const QString path = BenchFile(dir, "frame.fits");
            for (auto _ : state) {
                if (!writeFitsImage(path, HdImage())) state.SkipWithError("FITS write failed");
                // Deleting the file is not part of a save, so it is kept out of the time.
                state.PauseTiming();
                QFile::remove(path);
                state.ResumeTiming();
            }
        },
        [](benchmark::State& state) {
            QTemporaryDir dir;
            const QByteArray path = BenchFile(dir, "frame.raw").toUtf8();
            // The bytes are packed before the loop, so the reference times only open, write and
            // close.
            const std::vector<uchar> bytes = packedRgbRows(HdImage());
            for (auto _ : state) {
                // O_EXCL makes the open fail if the file is still there, so the unlink at the end
                // of each pass is required for the next one to succeed.
                const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
                // A short write counts as a failure too; nothing is written when the open failed.
                const bool ok = fd >= 0 && ::write(fd, bytes.data(), bytes.size()) ==
                                               static_cast<ssize_t>(bytes.size());
                if (fd >= 0) ::close(fd);
                if (!ok) state.SkipWithError("write failed");
                state.PauseTiming();
                ::unlink(path.constData());
                state.ResumeTiming();
            }
        });
    AddComparison(
        {"quick save JPEG 100 (copy, watermark, save)", "QImage::save JPEG 100", kHd, 1.1},
        [](benchmark::State& state) {
            // Both bodies ask for the application themselves, so neither depends on the other
            // having run first; the call returns at once when one exists.
            EnsureApplication();
            QTemporaryDir dir;
            const QString path = BenchFile(dir, "frame.jpg");
            const QImage& frame = HdImage();
            for (auto _ : state) {
                // A 1920-pixel RGB888 row is 5760 bytes, already a multiple of QImage's four-byte
                // row alignment, so the image's bits can be passed on as a packed frame. A width
                // that needed padding would break this.
                QImage image = ZxCamera::createImage(frame.constBits(), kHd.width, kHd.height,
                                                     QImage::Format_RGB888);
                ZxExiv2Manager::sharedInstance()->burnWatermark(QStringLiteral("2026-12-27"),
                                                                image);
                if (!writeImageFile(path, image)) state.SkipWithError("save failed");
                state.PauseTiming();
                QFile::remove(path);
                state.ResumeTiming();
            }
        },
        [](benchmark::State& state) {
            EnsureApplication();
            QTemporaryDir dir;
            const QString path = BenchFile(dir, "frame.jpg");
            const QImage& frame = HdImage();
            for (auto _ : state) {
                // With no format given, Qt picks the encoder from the file suffix, so the .jpg in
                // the path is what makes this a JPEG; 100 is the quality.
                if (!frame.save(path, nullptr, 100)) state.SkipWithError("save failed");
                state.PauseTiming();
                QFile::remove(path);
                state.ResumeTiming();
            }
        });
}

}  // namespace
}  // namespace vandrel::bench
