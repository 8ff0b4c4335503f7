#pragma once
// The image formats the program offers as supported for saving.
#include <QString>

// True when the text after the last "." of the name is exactly "jpg", "jpeg",
// "png", "tiff" or "tif". For another extension `filter` becomes "*." and
// that extension and the result is false; a name without a "." after its
// first character gives false and leaves `filter` alone.
bool saveSupportFormat(QString fileName, QString& filter);
