// Any bytes as the camera memory that holds a settings image: the header,
// the compressed text and the tree read from it, then written back.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/private_flags.h"
#include "settings/implcfg.h"
#include "settings/settings_memory.h"

namespace {

class BytesMemory : public vandrel::SettingsMemory {
  public:
    // Copies the input, because WriteMemory changes and grows the bytes.
    BytesMemory(const uint8_t* data, size_t size) : bytes_(data, data + size) {}
    int32_t ReadMemory(uint32_t address, void* buffer, uint32_t length) override {
        // Returning here keeps the subtraction below from wrapping. A read across the end is cut
        // short: 8 bytes at address 6 of a 10-byte input copies and returns 4.
        if (address >= bytes_.size()) return 0;
        const uint32_t n = std::min<uint32_t>(length, bytes_.size() - address);
        std::memcpy(buffer, bytes_.data() + address, n);
        return static_cast<int32_t>(n);
    }
    int32_t WriteMemory(uint32_t address, const void* data, uint32_t length) override {
        // Summed in 64 bits, since a 32-bit sum could wrap and skip the resize. Growing past the
        // old end fills any gap with zeros.
        if (uint64_t{address} + length > bytes_.size()) bytes_.resize(uint64_t{address} + length);
        std::memcpy(bytes_.data() + address, data, length);
        return 0;
    }
    uint32_t MemorySize() const override { return 0x20000; }

  private:
    std::vector<uint8_t> bytes_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vandrel::g_privateFlags &= ~vandrel::kFlagIgnoreStoredSettings;
    BytesMemory memory(data, size);
    vandrel::Implcfg cfg("Model06", "eeprom=0");
    // No result is checked here, so the lookups, the edit and the dump run whatever the bytes
    // held.
    cfg.loadImage(&memory);
    cfg.getIntOr("expotime", 0);
    cfg.getText("pgt");
    cfg.putInt<int32_t>("expotime", 1000);
    cfg.dump(&memory);
    return 0;
}
