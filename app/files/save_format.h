#pragma once
// The image formats the program offers as supported for saving.
#include <QString>

// True when the text after the last "." of the name is exactly "jpg", "jpeg",
// "png", "tiff" or "tif". For another extension `filter` becomes "*." and
// that extension and the result is false; a name without a "." after its
// first character gives false and leaves `filter` alone.
bool saveSupportFormat(QString fileName, QString& filter);

// The path with the first extension the save dialog's filter names ("*.png",
// or the all-supported entry's "(*.png *.jpg ...)") added when its file name
// has none; a path whose file name has an extension, or a filter that names
// none, comes back as it is.
QString withFilterExtension(const QString& path, const QString& filter);
