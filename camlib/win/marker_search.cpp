/*
 * Opens a log at load when a marker file lies beside the library. OpenMarkerLog builds one
 * candidate path per table row from the library's own path, and the first row whose file exists
 * and opens supplies the log and its flags, so table order sets the priority.
 */
#include "win/marker_search.h"

#include "api/library/identity.h"
#include "api/library/marker_log.h"
#include "base/clock.h"
#include "base/log.h"
#include "win/utf16.h"

namespace vandrel::win {
namespace {

// Where the file name starts: past the last "\" or "/".
size_t FileNameStart(WideView path) {
    const size_t separator = path.find_last_of(VWTEXT("\\/"));
    return separator == WideView::npos ? 0 : separator + 1;
}

// The index of the extension's "." in the file name, or npos.
size_t ExtensionDot(WideView path) {
    const size_t dot = path.rfind(VWTEXT('.'));
    // In "C:\v1.2\cam" the last dot is at index 4 but the name starts at 7, so there is no
    // extension.
    return dot != WideView::npos && dot >= FileNameStart(path) ? dot : WideView::npos;
}

}  // namespace

WideString MarkerPath(WideView libraryPath, const char* suffix) {
    const size_t dot = ExtensionDot(libraryPath);
    // With no dot, npos makes substr take the whole path.
    WideString path(libraryPath.substr(0, dot));
    path.push_back(VWTEXT('.'));
    path += WidenUtf8(suffix);
    return path;
}

FileNameParts SplitFileName(WideView libraryPath) {
    const size_t start = FileNameStart(libraryPath);
    const size_t dot = ExtensionDot(libraryPath);
    if (dot == WideView::npos) return {WideString(libraryPath.substr(start)), {}};
    return {WideString(libraryPath.substr(start, dot - start)),
            WideString(libraryPath.substr(dot))};
}

bool OpenMarkerLog(Files& files, WideView libraryPath) {
    if (libraryPath.empty()) return false;
    for (const MarkerFile& row : kMarkerFiles) {
        const WideString candidate = MarkerPath(libraryPath, row.suffix);
        if (!files.Exists(candidate.c_str())) continue;
        std::FILE* file = files.OpenText(candidate.c_str(), row.append);
        if (!file) continue;
        // A file the log did not accept still belongs to this function, which closes it and ends
        // the search.
        if (!InstallLogFile(file, ClockGetTime())) {
            std::fclose(file);
            return false;
        }
        const FileNameParts name = SplitFileName(libraryPath);
        logPrint("sdk: %s%s, %s", NarrowUtf8(name.stem).c_str(), NarrowUtf8(name.extension).c_str(),
                 kLibraryVersion);
        // Sets the row's bits and clears the error class unless the row includes it.
        PutPrivateFlags(row.bits, row.bits | kLogClassError);
        return true;
    }
    return false;
}

}  // namespace vandrel::win
