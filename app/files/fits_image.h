#pragma once
// FITS files shown as images: the samples that CFits reads become an 8-bit
// picture, grey for one plane and RGB from the first three of a cube.
#include <QImage>
#include <QString>

// The image of the file, or a null image when it cannot be read. 8-bit
// samples are taken as they are; deeper and floating-point samples are
// scaled linearly from the smallest to the largest finite sample of the
// image onto 0 to 255 (0 where they are all equal or not finite).
QImage readFitsImage(const QString& path);
