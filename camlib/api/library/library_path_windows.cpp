/*
 * Holds the path behind a mutex; readers get an empty string until SetOwnLibraryPath has run.
 */
#include <mutex>

#include "api/library/library_path.h"

namespace vandrel {
namespace {

struct OwnPath {
    std::mutex mutex;
    std::string path;
};

OwnPath& Own() {
    // Not deleted, so calls made during static destruction still find the mutex alive.
    static OwnPath* own = new OwnPath;  // read until the process ends
    return *own;
}

}  // namespace

void SetOwnLibraryPath(const std::string& path) {
    OwnPath& own = Own();
    std::lock_guard<std::mutex> lock(own.mutex);
    own.path = path;
}

std::string OwnLibraryPath() {
    OwnPath& own = Own();
    std::lock_guard<std::mutex> lock(own.mutex);
    return own.path;
}

}  // namespace vandrel
