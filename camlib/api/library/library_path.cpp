/*
 * Cuts a path at its last separator, which stays with the folder: "/opt/a/b.so" gives "/opt/a/",
 * and "b.so" gives an empty string.
 */
#include "api/library/library_path.h"

namespace vandrel {

size_t LastPathSeparator(const std::string& path) {
#if defined(_WIN32)
    return path.find_last_of("/\\");
#else
    return path.rfind('/');
#endif
}

std::string FolderOf(const std::string& path) {
    const size_t separator = LastPathSeparator(path);
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

}  // namespace vandrel
