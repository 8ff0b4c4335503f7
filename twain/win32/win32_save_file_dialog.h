#pragma once
// The Win32 body of the Save dialog seam (GetSaveFileNameW).
#if defined(_WIN32)
#include "twain/xfer/save_file_dialog.h"

namespace vandrel::twain {

class Win32SaveFileDialog final : public SaveFileDialog {
  public:
    std::optional<std::string> AskFileName(const SaveFileQuestion& question) override;
};

}  // namespace vandrel::twain
#endif
