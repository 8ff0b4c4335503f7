/*
 * Supplies a camera memory that tests can size, fill, make fail and count, and a scope in which
 * the process log goes to a private file. FakeMemory counts calls before it looks at them, so a
 * test can tell an operation refused earlier from one that reached the memory and failed there.
 * LogCapture swaps process-wide state, so it has to be created before the call whose lines are
 * wanted.
 */
#pragma once
// Test doubles for the settings room: camera memory held in a vector, and a
// log capture for checking that bad input leaves a line.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/log.h"
#include "settings/settings_memory.h"
#include "support/temp_dir.h"

namespace vandrel::test {

class FakeMemory : public SettingsMemory {
  public:
    // The 0xFF fill cannot be mistaken for an image signature.
    explicit FakeMemory(uint32_t size = 8192) : bytes(size, 0xFF) {}

    int32_t ReadMemory(uint32_t address, void* buffer, uint32_t length) override {
        ++reads;
        if (readResult < 0) return readResult;
        // A start beyond the end transfers 0 bytes and is no error. The check also keeps the
        // subtraction below from wrapping.
        if (address >= bytes.size()) return 0;
        // A transfer across the end is cut short: 12 bytes asked at address 0 of an 8-byte memory
        // give 8.
        const uint32_t n =
            std::min<uint32_t>(length, static_cast<uint32_t>(bytes.size()) - address);
        std::memcpy(buffer, bytes.data() + address, n);
        return static_cast<int32_t>(n);
    }
    int32_t WriteMemory(uint32_t address, const void* data, uint32_t length) override {
        ++writes;
        if (writeResult < 0) return writeResult;
        if (address >= bytes.size()) return 0;
        const uint32_t n =
            std::min<uint32_t>(length, static_cast<uint32_t>(bytes.size()) - address);
        std::memcpy(bytes.data() + address, data, n);
        // Reached only when data was stored, so failed writes raise the call counter but not this
        // sum.
        bytesWritten += n;
        lastWriteAddress = address;
        return static_cast<int32_t>(n);
    }
    // 0 tells the caller that the size is unknown, while reads and writes still stop at the
    // vector's end.
    uint32_t MemorySize() const override {
        return reportSize ? static_cast<uint32_t>(bytes.size()) : 0;
    }
    std::vector<MemoryRange> ReservedRanges() const override { return reserved; }

    // There is no bounds check here or in At: the range has to lie inside the memory.
    void Put(uint32_t address, const std::vector<uint8_t>& data) {
        std::copy(data.begin(), data.end(), bytes.begin() + address);
    }
    std::vector<uint8_t> At(uint32_t address, size_t length) const {
        return std::vector<uint8_t>(bytes.begin() + address, bytes.begin() + address + length);
    }

    std::vector<uint8_t> bytes;
    std::vector<MemoryRange> reserved;
    bool reportSize = true;
    int32_t readResult = 0;   // negative: every read fails with it
    int32_t writeResult = 0;  // negative: every write fails with it
    int reads = 0;
    int writes = 0;
    uint32_t bytesWritten = 0;
    uint32_t lastWriteAddress = 0;
};

// Opens the process log at the verbose level for the fixture's lifetime.
class LogCapture {
  public:
    LogCapture() : savedFlags_(PrivateFlags()), path_(dir_.File("settings.log")) {
        g_privateFlags = kFlagLogVerbose;
        InstallLogFile(fopen(path_.c_str(), "wt"), ClockGetTime());
    }
    ~LogCapture() {
        // The log file is closed before the members, and with them its directory, are destroyed.
        CloseLogFile();
        g_privateFlags = savedFlags_;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string Text() const { return ReadWholeFile(path_); }
    bool Has(const std::string& piece) const { return Text().find(piece) != std::string::npos; }

  private:
    uint32_t savedFlags_;
    // Must stay ahead of path_, which is built from it; members are initialised in declaration
    // order.
    TempDir dir_;
    std::string path_;
};

}  // namespace vandrel::test
