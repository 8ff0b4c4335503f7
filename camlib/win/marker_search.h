#pragma once
// The marker files beside the Windows library that open the log at load: the
// core's table of 30 names, looked for by wide path through the file seam.
#include "win/files.h"
#include "win/win_types.h"

namespace vandrel::win {

// `libraryPath` with the text after the last "." of its file name replaced by
// `suffix`, or "." and the suffix appended when the file name has no "."; a
// "." in a folder name is never taken.
WideString MarkerPath(WideView libraryPath, const char* suffix);

// The file name without its extension, and the extension with its ".".
struct FileNameParts {
    WideString stem;
    WideString extension;
};
FileNameParts SplitFileName(WideView libraryPath);

// Opens the first marker that exists and can be opened as the log, writes the
// "sdk:" line and sets the table row's level bits. True when a log opened.
bool OpenMarkerLog(Files& files, WideView libraryPath);

}  // namespace vandrel::win
