#pragma once
// The debugger-output seam (OutputDebugStringA).
namespace vandrel::win {

class DebugOutput {
  public:
    virtual ~DebugOutput() = default;
    // Hands one NUL-terminated text to an attached debugger.
    virtual void Write(const char* text) = 0;
};

}  // namespace vandrel::win
