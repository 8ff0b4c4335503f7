/*
 * Moves the settings tree to its store when streaming stops, on a numeric option value, or on
 * export to a named destination. Each path calls the host's SaveCurrentSettings before anything is
 * written, so the store gets the camera's present values and not those of the last save. The two
 * entry points that return a result refuse a missing tree first and then pass on what the store
 * call reports.
 */
#include "settings/settings_dump.h"

#include <optional>
#include <string_view>

#include "base/log.h"

namespace vandrel {
namespace {

// The address of an export text "0x…"; nothing when the rest is not a
// hexadecimal number that fits 32 bits (it must not fall back to address 0).
std::optional<uint32_t> HexAddress(std::string_view digits) {
    if (digits.empty()) return std::nullopt;
    uint64_t value = 0;
    for (char c : digits) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        value = value * 16 + static_cast<uint64_t>(digit);
        // Testing after each digit keeps the value within 32 bits before the next multiplication,
        // so the 64-bit sum cannot wrap: "FFFFFFFF" passes, "100000000" is refused.
        if (value > UINT32_MAX) return std::nullopt;
    }
    return static_cast<uint32_t>(value);
}

}  // namespace

void SaveSettingsAtStop(Implcfg& cfg, SettingsHost& host, bool dumpSwitch) {
    host.SaveCurrentSettings();
    if (dumpSwitch && cfg.hasTree()) cfg.dumpAtStop(host.Memory());
}

HRESULT PutDumpCfg(Implcfg& cfg, SettingsHost& host, bool& dumpSwitch, int32_t value) {
    if (!cfg.hasTree()) return E_NOTIMPL;
    switch (value) {
        case 1:
        case 0: {
            const bool on = value == 1;
            if (dumpSwitch == on) return S_FALSE;
            dumpSwitch = on;
            return S_OK;
        }
        // Writes at once whatever the switch says, and leaves the switch as it was.
        case -1:
            host.SaveCurrentSettings();
            return cfg.dump(host.Memory());
        default:
            return E_INVALIDARG;
    }
}

HRESULT dump_to_file(Implcfg& cfg, SettingsHost& host, const char* text) {
    if (!cfg.hasTree()) return E_NOTIMPL;
    if (!text) return E_POINTER;
    if (!*text) return E_INVALIDARG;
    host.SaveCurrentSettings();
    const std::string_view destination(text);
    // Only the first character counts, so text after the asterisk is ignored.
    if (destination[0] == '*') return cfg.dump_to_eeprom(host.Memory(), -1);
    if (destination.size() >= 2 && destination[0] == '0' &&
        (destination[1] == 'x' || destination[1] == 'X')) {
        const std::optional<uint32_t> address = HexAddress(destination.substr(2));
        if (!address) {
            VLOG_ERROR("%s: bad address, %s", "dump_to_file", text);
            return E_INVALIDARG;
        }
        return cfg.dump_to_eeprom(host.Memory(), *address);
    }
    return cfg.writeFile(text);
}

}  // namespace vandrel
