#pragma once
// Where the library itself lies, and how its path is cut into folder and name.
#include <string>

namespace vandrel {

// Absolute path of the library file that holds this code; empty when it
// cannot be found (library_path_linux.cpp, library_path_windows.cpp).
std::string OwnLibraryPath();

#if defined(_WIN32)
// The Windows library learns its path from its entry point, which has its
// module (UTF-8 text).
void SetOwnLibraryPath(const std::string& path);
#endif

// Position of the last folder separator in `path` ('/', and '\' in the
// Windows build), or npos.
size_t LastPathSeparator(const std::string& path);

// The folder part of `path` with its final separator; empty without one.
std::string FolderOf(const std::string& path);

}  // namespace vandrel
