#pragma once
// The seam for the system's Save dialog that asks the user for the name of a
// file transfer's file.
#include <optional>
#include <string>
#include <vector>

#include "win/win_types.h"

namespace vandrel::twain {

struct FileFilter {
    win::WideString description;  // "Image Files"
    win::WideString pattern;      // "*.bmp"
};

struct SaveFileQuestion {
    win::WideString title;
    std::vector<FileFilter> filters;  // the first one selected
    win::WideString defaultExtension;
};

class SaveFileDialog {
  public:
    virtual ~SaveFileDialog() = default;
    // The path the user chose (narrow, in the system's ANSI code page, as a
    // file transfer's FileName holds it), asked with no owner window, an
    // empty name to start, read-only files hidden, overwriting confirmed and
    // the folder required to exist; empty when the user cancels.
    virtual std::optional<std::string> AskFileName(const SaveFileQuestion& question) = 0;
};

}  // namespace vandrel::twain
