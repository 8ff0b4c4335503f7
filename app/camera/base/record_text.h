#pragma once
// Texts held in fixed-size fields of device records that come from a
// library or the network: read up to the first NUL or the field's end,
// whichever comes first, so a record without a terminator is never over-read.
#include <QString>
#include <cstddef>

QString recordText(const char* field, size_t capacity);

template <size_t N>
QString recordText(const char (&field)[N]) {
    return recordText(field, N);
}
