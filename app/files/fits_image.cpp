/*
 * Turns the sample buffer that CFits::read returns into an 8-bit QImage. The reported BITPIX picks
 * the sample type for fillImage, which copies 8-bit samples and stretches the others in two
 * passes: first the finite range, then the scaling. One range serves all the channels shown, so
 * their relative brightness is kept.
 */
#include "files/fits_image.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>

#include "files/fits.h"

namespace {

// CFits::read allocates with malloc, so the owning pointer must release with free, on the early
// returns too.
struct FreeDeleter {
    void operator()(void* data) const { std::free(data); }
};

// Copies the samples of pixel i, channel c, into the image, as 8-bit.
template <typename T>
void fillImage(const T* samples, int planes, QImage& image) {
    const int channels = image.format() == QImage::Format_Grayscale8 ? 1 : 3;
    const size_t pixels = size_t(image.width()) * size_t(image.height());
    double low = std::numeric_limits<double>::infinity();
    // The range starts inside out, so the first finite sample sets both ends. Without one the span
    // is negative and the pixels stay 0.
    double high = -low;
    const bool deep = !std::is_same<T, uint8_t>::value;
    if (deep) {
        for (size_t i = 0; i < pixels; ++i) {
            for (int c = 0; c < channels; ++c) {
                // The step is the plane count, not the channel count: in a cube of 5 planes,
                // samples 3 and 4 of each pixel are passed over and do not widen the range.
                const double value = double(samples[i * planes + c]);
                if (!std::isfinite(value)) continue;
                low = std::min(low, value);
                high = std::max(high, value);
            }
        }
    }
    const double span = high - low;
    for (int y = 0; y < image.height(); ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            // The source has no row padding while a QImage row may have it, so source pixels are
            // counted through and each target row is asked for by scanLine.
            const size_t i = size_t(y) * image.width() + x;
            for (int c = 0; c < channels; ++c) {
                const double value = double(samples[i * planes + c]);
                uchar out = 0;
                if (!deep) {
                    out = static_cast<uchar>(value);
                } else if (std::isfinite(value) && span > 0) {
                    // With samples from 100 to 300, a value of 150 gives 50 / 200 * 255 = 63.75,
                    // stored as 64.
                    out = static_cast<uchar>(std::lround((value - low) / span * 255.0));
                }
                row[x * channels + c] = out;
            }
        }
    }
}

}  // namespace

QImage readFitsImage(const QString& path) {
    int width = 0, height = 0, cubePlanes = 0, bitpix = 0;
    std::unique_ptr<void, FreeDeleter> data(
        CFits::io().read(path.toUtf8().constData(), &width, &height, &cubePlanes, &bitpix));
    if (!data) return QImage();
    // The reader keeps every plane of a cube of three or more, else one.
    const int planes = cubePlanes >= 3 ? cubePlanes : 1;
    QImage image(width, height, planes >= 3 ? QImage::Format_RGB888 : QImage::Format_Grayscale8);
    if (image.isNull()) return QImage();
    switch (bitpix) {
        case 16:
            fillImage(static_cast<const uint16_t*>(data.get()), planes, image);
            break;
        case 32:
            fillImage(static_cast<const int32_t*>(data.get()), planes, image);
            break;
        case 64:
            fillImage(static_cast<const int64_t*>(data.get()), planes, image);
            break;
        case -32:
            fillImage(static_cast<const float*>(data.get()), planes, image);
            break;
        case -64:
            fillImage(static_cast<const double*>(data.get()), planes, image);
            break;
        default:
            fillImage(static_cast<const uint8_t*>(data.get()), planes, image);
            break;
    }
    return image;
}
