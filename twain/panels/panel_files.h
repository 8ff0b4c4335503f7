#pragma once
// The file seams of the settings panels: the system's Open and Save dialogs
// for correction and preset files, and writing a whole file.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "win/win_types.h"

namespace vandrel::twain {

struct PanelFileFilter {
    std::wstring description;  // "FFC Files (*.ffc)"
    std::wstring pattern;      // "*.ffc"
};

struct PanelFileQuestion {
    std::wstring title;  // empty: the system's
    std::vector<PanelFileFilter> filters;
    std::wstring defaultExtension;
};

class PanelFileDialogs {
  public:
    virtual ~PanelFileDialogs() = default;
    // An existing file (path and file must exist, read-only hidden); empty
    // when the user cancels.
    virtual std::optional<win::WideString> AskOpen(const PanelFileQuestion& question) = 0;
    // A file to write (overwriting confirmed, read-only hidden); empty when
    // the user cancels.
    virtual std::optional<win::WideString> AskSave(const PanelFileQuestion& question) = 0;
};

enum class FileWriteResult { kWritten, kCannotOpen, kFailed };

class WholeFileWriter {
  public:
    virtual ~WholeFileWriter() = default;
    // Creates or truncates the file and writes `bytes`. A failed write or
    // close removes the partial file.
    virtual FileWriteResult Write(const win::WCHAR* path, const std::vector<uint8_t>& bytes) = 0;
};

// The writer on the C library's files.
WholeFileWriter& StdioFileWriter();

}  // namespace vandrel::twain
