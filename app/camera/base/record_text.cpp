/*
 * Decodes the bytes before the terminator as UTF-8; at capacity 4, "ABCD" without a NUL gives all
 * four characters.
 */
#include "camera/base/record_text.h"

#include <cstring>

QString recordText(const char* field, size_t capacity) {
    if (!field) return QString();
    const void* end = std::memchr(field, '\0', capacity);
    const size_t length =
        end ? static_cast<size_t>(static_cast<const char*>(end) - field) : capacity;
    return QString::fromUtf8(field, static_cast<int>(length));
}
