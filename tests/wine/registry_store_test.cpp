// The registry store of camera settings on the system's own registry: what a
// save writes (types and byte counts of words and blobs, a blob of no bytes,
// the two's complement of a negative word) and what a later open reads back.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "settings/hex_blob.h"
#include "settings/implcfg.h"
#include "win/registry_settings.h"
#include "win/win32/win32_services.h"

namespace vandrel {
namespace {

// A sub-key of the current user's of this process alone, removed when it goes.
class PrivateKey {
  public:
    // The process id in the path keeps test processes running at the same time apart. The store
    // has to be installed before a configuration is opened with Params(), whose registry entry
    // names this path.
    PrivateKey()
        : path_(L"Software\\Vandrel\\wine-test-" + std::to_wstring(GetCurrentProcessId())) {
        win::InstallRegistrySettings(win::Win32Registry(), win::SettingsRoot::kCameraLibrary);
    }
    ~PrivateKey() {
        // The store is uninstalled first, so that it is no longer in place while the key is being
        // removed.
        InstallRegistryStore(nullptr);
        RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, path_.c_str());
    }
    // Copying character by character narrows the path without loss, since it holds just ASCII
    // letters, digits and punctuation.
    std::string Params() const {
        return "wb=temptint;ae=true;registry=" + std::string(path_.begin(), path_.end());
    }
    // The value as the system holds it: its type and bytes.
    bool Read(const wchar_t* name, DWORD& type, std::vector<BYTE>& bytes) const {
        // The first call passes no buffer and asks for the size, the second fetches the bytes. For
        // a blob of no bytes data() may be null, which makes the second call another size query;
        // it yields 0 and still matches bytes.size().
        DWORD size = 0;
        if (RegGetValueW(HKEY_CURRENT_USER, path_.c_str(), name, RRF_RT_ANY, &type, nullptr,
                         &size) != ERROR_SUCCESS)
            return false;
        bytes.assign(size, 0);
        return RegGetValueW(HKEY_CURRENT_USER, path_.c_str(), name, RRF_RT_ANY, &type, bytes.data(),
                            &size) == ERROR_SUCCESS &&
               size == bytes.size();
    }
    void PutString(const wchar_t* name, const wchar_t* text) const {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        // The byte count includes the terminating null: "150" is stored as 4 characters, 8 bytes.
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                       static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }

  private:
    std::wstring path_;
};

TEST(WineRegistryStore, ASaveAndALaterOpenRoundTripThroughTheSystemsRegistry) {
    PrivateKey key;
    {
        // The inner scope destroys this configuration before the values are checked, so the second
        // one below has to read them from the registry.
        Implcfg cfg("WineCam", key.Params().c_str());
        ASSERT_EQ(cfg.kind, 'r');
        ASSERT_TRUE(cfg.hasTree());
        cfg.putInt<int32_t>("Hue", -180);
        cfg.putInt<uint16_t>("AeMaxGain", 1600);
        PutHexBlob(cfg, "pgt", "\x01\x02\x03", 3);
        PutHexBlob(cfg, "pgt@WBRGB", nullptr, 0);
        cfg.putInt<int32_t>("roi1.x", 16);
        EXPECT_EQ(cfg.dump(nullptr), S_OK);
    }
    // Expected bytes are little-endian. -180 is 0xFFFFFF4C, hence 4C FF FF FF; 1600 is 0x0640, and
    // though put as 16 bits it fills a whole DWORD, 40 06 00 00.
    struct Row {
        const wchar_t* name;
        DWORD type;
        std::vector<BYTE> bytes;
    } rows[] = {
        {L"Hue", REG_DWORD, {0x4C, 0xFF, 0xFF, 0xFF}},
        {L"AeMaxGain", REG_DWORD, {0x40, 0x06, 0x00, 0x00}},
        {L"pgt", REG_BINARY, {1, 2, 3}},
        {L"pgt@WBRGB", REG_BINARY, {}},
        {L"roi1.x", REG_DWORD, {16, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        DWORD type = 0;
        std::vector<BYTE> bytes;
        ASSERT_TRUE(key.Read(row.name, type, bytes))
            << std::string(row.name, row.name + wcslen(row.name));
        EXPECT_EQ(type, row.type);
        EXPECT_EQ(bytes, row.bytes) << "byte count and bytes";
    }

    key.PutString(L"Gamma", L"150");
    Implcfg again("WineCam", key.Params().c_str());
    // The arguments after the name are the default and the limits. The defaults differ from the
    // saved values, so a missed read would show; -180 also lies exactly on its lower limit.
    EXPECT_EQ(again.getInt<int32_t>("Hue", 0, -180, 180), -180);
    EXPECT_EQ(again.getInt<uint16_t>("AeMaxGain", 500, 100, 5000), 1600);
    EXPECT_EQ(GetHexBlob(again, "pgt"), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(GetHexBlob(again, "pgt@WBRGB").empty());
    EXPECT_EQ(again.getText("pgt@WBRGB"), "x") << "the empty blob was read, not missed";
    EXPECT_EQ(again.getIntOr("roi1.x", -1), 16);
    // 150 lies within 20 to 180, so the limits would have let it pass; getting the default 100
    // shows that the value's type ruled it out.
    EXPECT_EQ(again.getInt<int32_t>("Gamma", 100, 20, 180), 100) << "REG_SZ is no setting";
}

}  // namespace
}  // namespace vandrel
