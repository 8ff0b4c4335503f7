#pragma once
// The library's log lines of one test, caught at the debug level through the
// fallback writer (no log file is open in these tests).
#include <cstdarg>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/log.h"
#include "base/private_flags.h"
#include "win/text_format.h"

namespace vandrel::win::test {

class LogCapture {
  public:
    LogCapture() : savedLevel_(PrivateFlags() & kLevelBits) {
        std::lock_guard<std::mutex> lock(Mutex());
        Caught().clear();
        PutPrivateFlags(kFlagLogDebug, kLevelBits);
        SetLogLineFallback(&Write);
    }
    ~LogCapture() {
        SetLogLineFallback(nullptr);
        PutPrivateFlags(savedLevel_, kLevelBits);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> Lines() const {
        std::lock_guard<std::mutex> lock(Mutex());
        return Caught();
    }
    // A line holds `text`.
    bool Has(std::string_view text) const {
        for (const std::string& line : Lines())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

  private:
    static void Write(const char* format, va_list args) {
        std::string line = FormatTextV(format, args);
        std::lock_guard<std::mutex> lock(Mutex());
        Caught().push_back(std::move(line));
    }
    static std::mutex& Mutex() {
        static std::mutex mutex;
        return mutex;
    }
    static std::vector<std::string>& Caught() {
        static std::vector<std::string> lines;
        return lines;
    }

    uint32_t savedLevel_;
};

}  // namespace vandrel::win::test
