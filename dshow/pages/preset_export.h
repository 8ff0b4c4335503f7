#pragma once
// Writing an exported preset image to its file. A short write or a failed
// close leaves no partial file behind: the file is deleted and the export
// reports the failure.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "win/win_types.h"

namespace vandrel::pages {

// The file system as the export needs it.
class ExportFiles {
  public:
    virtual ~ExportFiles() = default;
    // The file opened for binary writing ("wb"), null when it cannot be; the
    // caller closes it.
    virtual std::FILE* OpenBinaryWrite(const win::WCHAR* path) = 0;
    virtual void Remove(const win::WCHAR* path) = 0;
};

// 0, kPresetOpenFailed when the file cannot be opened, or
// kPresetExportFailed when writing or closing it failed (file removed).
int WritePresetFile(ExportFiles& files, const win::WCHAR* path, const std::vector<uint8_t>& image);

}  // namespace vandrel::pages
