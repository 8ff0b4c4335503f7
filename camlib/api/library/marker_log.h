#pragma once
// Marker files beside the library switch the log on while it loads.
#include <cstdint>
#include <string>

namespace vandrel {

struct MarkerFile {
    const char* suffix;
    uint32_t bits;
    bool append;
};

constexpr int kMarkerFileCount = 30;
extern const MarkerFile kMarkerFiles[kMarkerFileCount];

// The library path with everything after its last '.' replaced by `suffix`
// ('.' and the suffix appended when the file name has no '.').
std::string MarkerCandidate(const std::string& libraryPath, const char* suffix);

// Opens the first existing marker beside `libraryPath` that can be opened,
// writes the "sdk:" line and sets the row's bits. True when a log opened.
bool OpenMarkerLog(const std::string& libraryPath);

// Absolute, canonical path of the shared object that holds this code; empty
// when it cannot be found.
std::string OwnLibraryPath();

}  // namespace vandrel
