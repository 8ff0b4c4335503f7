#pragma once
// The debugger: keeps every text handed to it.
#include <mutex>
#include <string>
#include <vector>

#include "win/debug_output.h"

namespace vandrel::winsim {

class FakeDebugOutput final : public win::DebugOutput {
  public:
    void Write(const char* text) override;
    std::vector<std::string> Texts() const;

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> texts_;
};

}  // namespace vandrel::winsim
