#pragma once
// The Save dialog's answer as the test sets it, and the question it was asked.
#include <optional>
#include <string>

#include "twain/xfer/save_file_dialog.h"

namespace vandrel::twain::testing {

class FakeSaveDialog final : public SaveFileDialog {
  public:
    std::optional<std::string> answer;  // empty: the user cancels
    std::optional<SaveFileQuestion> asked;

    std::optional<std::string> AskFileName(const SaveFileQuestion& question) override {
        asked = question;
        return answer;
    }
};

}  // namespace vandrel::twain::testing
