/*
 * Asks the dynamic loader which file holds this very function, then resolves symbolic links; if
 * either step fails the path is empty.
 */
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include "api/library/library_path.h"

namespace vandrel {

std::string OwnLibraryPath() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&OwnLibraryPath), &info) || !info.dli_fname) return {};
    char resolved[PATH_MAX];
    if (!realpath(info.dli_fname, resolved)) return {};
    return resolved;
}

}  // namespace vandrel
