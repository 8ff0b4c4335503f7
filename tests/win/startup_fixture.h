#pragma once
// The start-up tests' fixture: a fresh set of fakes behind the library's
// seams, the process-wide state the start-up changes put back to the
// library's defaults before and after each test, and the log read back.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "api/library/system_report.h"
#include "base/load_settings.h"
#include "base/log.h"
#include "base/private_flags.h"
#include "base/simd_switches.h"
#include "sim/win/fake_services.h"
#include "win/library_startup.h"

namespace vandrel::win::test {

inline const WideString kLibraryPath = VWTEXT("C:\\Program Files\\Vandrel\\vandrelcam.dll");
inline const WideString kSystemKey = VWTEXT("SYSTEM");

inline void ResetProcessState() {
    CloseLogFile();
    g_privateFlags = 0;
    g_loadSettings = LoadSettings{};
    InitSimdSwitches();
}

// The text of each log line, without its time and thread stamps.
inline std::vector<std::string> LinesOf(const std::string& log) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(start, end - start);
        const size_t stamps = line.find("][");
        const size_t text =
            stamps == std::string::npos ? std::string::npos : line.find(']', stamps + 2);
        lines.push_back(text == std::string::npos ? line : line.substr(text + 1));
        start = end + 1;
    }
    return lines;
}

class StartupTest : public ::testing::Test {
  protected:
    void SetUp() override {
        savedCpuCount_ = g_cpuCount;
        ResetProcessState();
        self_ = fakes_.modules.AddModule(VWTEXT("vandrelcam.dll"), kLibraryPath);
    }
    void TearDown() override {
        Shutdown(false, 1000);
        ResetProcessState();
        g_cpuCount = savedCpuCount_;
        if (!logPath_.empty()) unlink(logPath_.c_str());
    }

    void Init(const StartupHooks& hooks = {}) { InitDll(fakes_.services, self_, hooks); }

    void SetSwitch(const WCHAR* name, DWORD value) {
        fakes_.registry.PutDword(RegRoot::kLocalMachine, kSystemKey, name, value);
    }

    // A log file of the test's own, opened before the start-up (no marker
    // then opens one), so that its lines can be read back.
    void CaptureLog() {
        char path[] = "/tmp/winstartup-log-XXXXXX";
        const int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        logPath_ = path;
        std::FILE* file = fdopen(fd, "w");
        ASSERT_TRUE(file);
        ASSERT_TRUE(InstallLogFile(file, 0));
    }
    std::vector<std::string> LogLines() const {
        std::FILE* file = std::fopen(logPath_.c_str(), "r");
        if (!file) return {};
        std::string text;
        char chunk[4096];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, n);
        std::fclose(file);
        return LinesOf(text);
    }

    winsim::FakeWinServices fakes_;
    ModuleHandle self_ = nullptr;

  private:
    uint32_t savedCpuCount_ = 1;
    std::string logPath_;
};

}  // namespace vandrel::win::test
