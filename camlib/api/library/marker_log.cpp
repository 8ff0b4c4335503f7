/*
 * Turns the log on when a file with a known ending lies beside the library. OpenMarkerLog goes
 * through kMarkerFiles in order, builds each name with MarkerCandidate and stops at the first file
 * that exists and opens. That row decides whether old text is kept and which bits go to
 * PutPrivateFlags.
 */
#include "api/library/marker_log.h"

#include <sys/stat.h>

#include <cstdio>

#include "api/library/identity.h"
#include "base/clock.h"
#include "base/log.h"

namespace vandrel {

// Searched in this order; the first that exists and opens wins.
const MarkerFile kMarkerFiles[kMarkerFileCount] = {
    {"detail.log", 0x40000, false},   {"debug.log", 0x200, false},
    {"error.log", 0x100, false},      {"log", 0x8000, false},
    {"detail.alog", 0x40000, true},   {"debug.alog", 0x200, true},
    {"error.alog", 0x100, true},      {"alog", 0x8000, true},
    {"detail.dlog", 0x40400, false},  {"debug.dlog", 0x600, false},
    {"error.dlog", 0x500, false},     {"dlog", 0x8400, false},
    {"glog", 0x18000, false},         {"aglog", 0x18000, true},
    {"detail.llog", 0x60000, false},  {"debug.llog", 0x20200, false},
    {"error.llog", 0x20100, false},   {"llog", 0x28000, false},
    {"detail.adlog", 0x40400, true},  {"debug.adlog", 0x600, true},
    {"error.adlog", 0x500, true},     {"adlog", 0x8400, true},
    {"detail.allog", 0x60000, true},  {"debug.allog", 0x20200, true},
    {"error.allog", 0x20100, true},   {"allog", 0x28000, true},
    {"detail.dllog", 0x60400, false}, {"debug.dllog", 0x20600, false},
    {"error.dllog", 0x20500, false},  {"dllog", 0x28400, false},
};

// With "debug.log", "/opt/v1.2/libcam.so" gives "/opt/v1.2/libcam.debug.log"; "/opt/v1.2/libcam"
// gives the same, since its last dot lies before the last slash.
std::string MarkerCandidate(const std::string& libraryPath, const char* suffix) {
    const size_t dot = libraryPath.rfind('.');
    const size_t slash = LastPathSeparator(libraryPath);
    const bool hasDot = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasDot ? libraryPath.substr(0, dot) : libraryPath) + "." + suffix;
}

bool OpenMarkerLog(const std::string& libraryPath) {
    if (libraryPath.empty()) return false;
    for (const MarkerFile& row : kMarkerFiles) {
        const std::string candidate = MarkerCandidate(libraryPath, row.suffix);
        struct stat info {};
        // Both fopen modes would create a missing file, so existence has to be tested first.
        if (stat(candidate.c_str(), &info) != 0) continue;
        FILE* file = fopen(candidate.c_str(), row.append ? "at" : "wt");
        if (!file) continue;
        // A refused file still belongs to this function, which closes it and ends the search
        // without trying later rows.
        if (!InstallLogFile(file, ClockGetTime())) {
            fclose(file);
            return false;
        }
        PutPrivateFlags(row.bits, row.bits | kLogClassError);
        const size_t slash = LastPathSeparator(libraryPath);
        // Logs the file name without its folder; with no separator the whole path is the name.
        logPrint("sdk: %s, %s", libraryPath.c_str() + (slash == std::string::npos ? 0 : slash + 1),
                 kLibraryVersion);
        return true;
    }
    return false;
}

}  // namespace vandrel
