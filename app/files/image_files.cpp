/*
 * Saves an image by the extension of its name: FITS through CFits, the rest through QImage::save.
 * CFits takes tightly packed samples, so an image in another format or with padded rows first goes
 * through packedRgbRows.
 */
#include "files/image_files.h"

#include <algorithm>

#include "files/fits.h"

bool isFitsName(const QString& path) {
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && path.mid(dot + 1).compare(QLatin1String("fits"), Qt::CaseInsensitive) == 0;
}

std::vector<uchar> packedRgbRows(const QImage& image) {
    const QImage rgb = image.format() == QImage::Format_RGB888
                           ? image
                           : image.convertToFormat(QImage::Format_RGB888);
    const size_t row = size_t(rgb.width()) * 3;
    std::vector<uchar> packed(row * size_t(rgb.height()));
    for (int y = 0; y < rgb.height(); ++y)
        std::copy(rgb.constScanLine(y), rgb.constScanLine(y) + row, packed.begin() + row * y);
    return packed;
}

bool writeFitsImage(const QString& path, const QImage& image) {
    if (image.isNull()) return false;
    // Held in a variable because constData points into it until the write ends.
    const QByteArray name = path.toUtf8();
    // Rows without padding are written as they are; others are packed first.
    if (image.format() == QImage::Format_RGB888 && image.bytesPerLine() == image.width() * 3)
        return CFits::io().write(name.constData(), image.width(), image.height(), image.constBits(),
                                 3, 8);
    // A 5-pixel RGB row has 15 sample bytes but 16 when aligned to 4, and the extra byte would
    // shift every later row in the file.
    const std::vector<uchar> packed = packedRgbRows(image);
    return CFits::io().write(name.constData(), image.width(), image.height(), packed.data(), 3, 8);
}

bool writeImageFile(const QString& path, const QImage& image) {
    if (isFitsName(path)) return writeFitsImage(path, image);
    // The null format lets Qt choose the writer from the file name's suffix.
    return !image.isNull() && image.save(path, nullptr, 100);
}
