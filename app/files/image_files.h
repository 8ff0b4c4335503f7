#pragma once
// Writing a captured image to the file a save name gives: FITS for a "fits"
// extension in any case, any other extension through Qt's image writers.
#include <QImage>
#include <QString>
#include <vector>

// True when the text after the last "." is "fits", in any case.
bool isFitsName(const QString& path);
// The image as 8-bit RGB rows of exactly three bytes per pixel, without the
// padding a QImage row may carry.
std::vector<uchar> packedRgbRows(const QImage& image);
// A three-plane 8-bit FITS file of the image; false when nothing was written.
bool writeFitsImage(const QString& path, const QImage& image);
// FITS or an image file at quality 100, by the name; false on any failure.
bool writeImageFile(const QString& path, const QImage& image);
