#pragma once
// File paths as the Windows build's entries take them: wide text in UTF-16
// (the system's wchar_t there, char16_t elsewhere, so that every build
// compiles and tests the same operations).
#include <cstddef>
#include <cstdio>
#include <string>

namespace vandrel {

#if defined(_WIN32)
using WidePathChar = wchar_t;
#else
using WidePathChar = char16_t;
#endif
static_assert(sizeof(WidePathChar) == 2, "wide paths are UTF-16");

// The path in UTF-8 (unpaired surrogates become U+FFFD); empty for null.
std::string WidePathUtf8(const WidePathChar* path);

// Opens the file of a wide path with the C library's `mode` ("rb", "wb"):
// by the wide name on Windows, by its UTF-8 form elsewhere. Null on failure.
std::FILE* OpenWidePath(const WidePathChar* path, const char* mode);

// A path given either way, as the correction files' readers and writers
// take it.
struct FilePath {
    const char* narrow = nullptr;
    const WidePathChar* wide = nullptr;

    FilePath(const char* path) : narrow(path) {}        // NOLINT: a narrow path converts
    FilePath(const WidePathChar* path) : wide(path) {}  // NOLINT: so does a wide one
    FilePath(std::nullptr_t) {}                         // NOLINT: no path

    bool Empty() const { return !narrow && !wide; }
    std::string Text() const { return wide ? WidePathUtf8(wide) : narrow ? narrow : ""; }
    std::FILE* Open(const char* mode) const {
        if (wide) return OpenWidePath(wide, mode);
        return narrow ? std::fopen(narrow, mode) : nullptr;
    }
};

}  // namespace vandrel
