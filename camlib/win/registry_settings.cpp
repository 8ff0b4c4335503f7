/*
 * Keeps a camera's settings as values of one key under HKEY_CURRENT_USER. InstallRegistrySettings
 * hands over a callback; when called, it picks the key path, either the default built from
 * application word and model name or a checked path from the caller. The key is then created or
 * opened, and a store owning the handle is returned, or null after logging. Reads and writes go
 * through that handle until the store is destroyed.
 */
#include "win/registry_settings.h"

#include <vector>

#include "api/library/identity.h"
#include "base/log.h"
#include "win/registry_values.h"
#include "win/text_format.h"
#include "win/utf16.h"

namespace vandrel::win {
namespace {

// Destroying the store closes the key through key_, which also uses the registry, so the registry
// must outlive the store.
class RegistryValueStore final : public ValueStore {
  public:
    explicit RegistryValueStore(Registry& registry) : registry_(registry), key_(registry) {}

    // Uses Create because a model's first use finds no key yet, and because the store writes
    // through the same handle it reads from.
    LONG Open(const WideString& keyPath) {
        return key_.Create(RegRoot::kCurrentUser, keyPath.c_str());
    }

    std::optional<uint32_t> ReadWord(const std::string& name) override {
        return ReadRegDword(registry_, key_.get(), WidenUtf8(name).c_str());
    }

    // Only REG_BINARY counts; a value that grew between the size and the
    // data read is asked for again.
    std::optional<std::vector<uint8_t>> ReadBlob(const std::string& name) override {
        const WideString wide = WidenUtf8(name);
        // Bounded so that a value that keeps growing cannot hold the caller here. If 10 bytes are
        // reported and the value has 12 by the second query, that query gives kErrorMoreData and
        // the next pass allocates 12. After four such passes the value reads as absent.
        for (int attempt = 0; attempt < 4; ++attempt) {
            DWORD type = kRegNone;
            DWORD size = 0;
            if (registry_.QueryValue(key_.get(), wide.c_str(), &type, nullptr, &size) !=
                    kErrorSuccess ||
                type != kRegBinary)
                return std::nullopt;
            std::vector<uint8_t> bytes(size);
            // An empty value is present, so it gives an empty vector and not nullopt. Going on
            // would pass the data pointer of an empty vector, which may be null and would turn the
            // read into a size query.
            if (size == 0) return bytes;
            const LONG read =
                registry_.QueryValue(key_.get(), wide.c_str(), &type, bytes.data(), &size);
            if (read == static_cast<LONG>(kErrorMoreData)) continue;
            // The type is tested again because the value may have been replaced between the two
            // queries.
            if (read != kErrorSuccess || type != kRegBinary) return std::nullopt;
            // The value may also have shrunk since its size was asked: 12 bytes allocated and 8
            // read leaves 4 stale zeros to cut off.
            bytes.resize(size);
            return bytes;
        }
        return std::nullopt;
    }

    ::HRESULT WriteWord(const std::string& name, uint32_t value) override {
        BYTE data[4];
        // REG_DWORD data is stored low byte first, so 0x01020304 is written as 04 03 02 01
        // whatever the host's byte order.
        for (int i = 0; i < 4; ++i) data[i] = static_cast<BYTE>(value >> (8 * i));
        return Written(
            registry_.SetValue(key_.get(), WidenUtf8(name).c_str(), kRegDword, data, sizeof data));
    }

    ::HRESULT WriteBlob(const std::string& name, const std::vector<uint8_t>& bytes) override {
        return Written(registry_.SetValue(key_.get(), WidenUtf8(name).c_str(), kRegBinary,
                                          bytes.data(), static_cast<DWORD>(bytes.size())));
    }

  private:
    // The core's HRESULT (a long on Windows, of the same 32 bits).
    static ::HRESULT Written(LONG error) { return HResultFromWin32(static_cast<DWORD>(error)); }

    Registry& registry_;
    RegKeyHolder key_;
};

// Bytes from 0x80 up fail whether char is signed (they are negative) or unsigned (they exceed
// 0x7E), so UTF-8 text beyond ASCII is refused.
bool Printable(char c) {
    return c >= 0x20 && c <= 0x7E;
}

}  // namespace

std::string ApplicationWord(SettingsRoot root, const std::string& hostAppName) {
    switch (root) {
        case SettingsRoot::kCaptureFilter:
            return "dshow";
        case SettingsRoot::kTwainSource:
            return "twain";
        case SettingsRoot::kCameraLibrary:
            break;
    }
    return hostAppName.empty() ? "capi" : hostAppName;
}

// The format is wide, yet %s still takes the narrow application word. The word "twain" and the
// model "M1" give a path ending in "\twain\M1".
WideString DefaultSettingsKey(const std::string& applicationWord, const char* modelName) {
    return FormatWide(VWTEXT("Software\\%ls\\%s\\%ls"), WidenUtf8(kCompanyName).c_str(),
                      applicationWord.c_str(), WidenUtf8(modelName ? modelName : "").c_str());
}

bool AcceptedSubKey(std::string_view path) {
    if (path.empty() || path.size() > kSubKeyMaxChars) return false;
    char previous = '\\';  // a leading "\" counts as an empty component
    for (char c : path) {
        if (!Printable(c)) return false;
        // In "A\\B" with two separators the second one fails here. A single trailing "\" gets
        // through the loop and is caught by the final return.
        if (c == '\\' && previous == '\\') return false;
        previous = c;
    }
    return previous != '\\';
}

std::unique_ptr<ValueStore> OpenSettingsKey(Registry& registry, const WideString& keyPath) {
    auto store = std::make_unique<RegistryValueStore>(registry);
    const LONG opened = store->Open(keyPath);
    if (opened != kErrorSuccess) {
        VLOG_ERROR("%s: cannot open %s, err = %d", "Implcfg", NarrowUtf8(keyPath).c_str(),
                   static_cast<int>(opened));
        return nullptr;
    }
    return store;
}

std::unique_ptr<ValueStore> OpenCameraSettings(Registry& registry, SettingsRoot root,
                                               const char* modelName, const std::string& path) {
    // An empty path has to be handled before the check below, since AcceptedSubKey refuses empty
    // text.
    if (path.empty())
        return OpenSettingsKey(registry,
                               DefaultSettingsKey(ApplicationWord(root, AppName()), modelName));
    if (!AcceptedSubKey(path)) {
        VLOG_ERROR("%s: bad registry key, %s", "Implcfg", path.c_str());
        return nullptr;
    }
    return OpenSettingsKey(registry, WidenUtf8(path));
}

void InstallRegistrySettings(Registry& registry, SettingsRoot root) {
    // The registry is captured by reference and must outlive the installed callback. A new host
    // application name affects later opens, while stores already open keep their key.
    InstallRegistryStore([&registry, root](const char* modelName, const std::string& path) {
        return OpenCameraSettings(registry, root, modelName, path);
    });
}

}  // namespace vandrel::win
