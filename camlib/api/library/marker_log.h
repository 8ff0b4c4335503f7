#pragma once
// Marker files beside the library switch the log on while it loads.
#include <cstdint>
#include <string>

#include "api/library/library_path.h"

namespace vandrel {

struct MarkerFile {
    const char* suffix;
    uint32_t bits;
    bool append;
};

constexpr int kMarkerFileCount = 30;
extern const MarkerFile kMarkerFiles[kMarkerFileCount];

// The library path with everything after its last '.' replaced by `suffix`
// ('.' and the suffix appended when the file name has no '.'; a '.' in a
// folder name does not count).
std::string MarkerCandidate(const std::string& libraryPath, const char* suffix);

// Opens the first existing marker beside `libraryPath` that can be opened,
// writes the "sdk:" line and sets the row's bits. True when a log opened.
bool OpenMarkerLog(const std::string& libraryPath);

}  // namespace vandrel
