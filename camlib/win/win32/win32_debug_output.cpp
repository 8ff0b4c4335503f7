/*
 * Passes text to an attached debugger through OutputDebugStringA; one stateless object, created at
 * first use, serves the whole process.
 */
#if defined(_WIN32)
#include <windows.h>

#include "win/win32/win32_services.h"

namespace vandrel::win {
namespace {

class Win32DebugOutputBody final : public DebugOutput {
  public:
    void Write(const char* text) override { ::OutputDebugStringA(text); }
};

}  // namespace

DebugOutput& Win32DebugOutput() {
    static auto* body = new Win32DebugOutputBody;
    return *body;
}

}  // namespace vandrel::win
#endif
