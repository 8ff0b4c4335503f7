#pragma once
// Full-width forms typed by East Asian input methods, made plain.
#include <QString>

// The ideographic space becomes a space and the full-width forms of "!" to
// "~" (U+FF01 to U+FF5E) their ASCII characters; everything else is kept.
QString singleByteCharSet(const QString& text);
