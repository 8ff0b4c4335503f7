#pragma once
// Puts the process-wide load-time settings back as they were when the scope
// ends, so that a test may change them.
#include "base/load_settings.h"

namespace vandrel::test {

class LoadSettingsScope {
  public:
    LoadSettingsScope() : saved_(g_loadSettings) {}
    ~LoadSettingsScope() { g_loadSettings = saved_; }
    LoadSettingsScope(const LoadSettingsScope&) = delete;
    LoadSettingsScope& operator=(const LoadSettingsScope&) = delete;

  private:
    LoadSettings saved_;
};

}  // namespace vandrel::test
