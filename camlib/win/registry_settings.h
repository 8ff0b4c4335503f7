#pragma once
// The registry as the settings store of cameras: every value of a camera in
// one key under HKEY_CURRENT_USER, by default
// "Software\Vandrel\<application word>\<model name>"; settings are kept per
// model, so two cameras of one model share that key. The open parameter
// "registry" selects it; "registry=<sub-key>" a key of the caller's naming.
#include <memory>
#include <string>
#include <string_view>

#include "settings/value_store.h"
#include "win/registry.h"

namespace vandrel::win {

// The deliverable whose cameras keep settings, which fixes the application
// word of their default key.
enum class SettingsRoot { kCameraLibrary, kCaptureFilter, kTwainSource };

// The camera library: the text a host last gave DllAppName, else "capi"; the
// capture filter always "dshow", the TWAIN source always "twain".
std::string ApplicationWord(SettingsRoot root, const std::string& hostAppName);

// "Software\Vandrel\<application word>\<model name>".
WideString DefaultSettingsKey(const std::string& applicationWord, const char* modelName);

// A sub-key given with "registry=" is taken only as a relative key of
// HKEY_CURRENT_USER: at most 255 printable ASCII characters, components
// separated by single "\" with none empty (so none leading or trailing).
constexpr size_t kSubKeyMaxChars = 255;
bool AcceptedSubKey(std::string_view path);

// The values of one open key as the settings tree sees them: REG_DWORD of
// exactly 4 bytes, REG_BINARY of any length; value names are the settings'
// whole keys.
std::unique_ptr<ValueStore> OpenSettingsKey(Registry& registry, const WideString& keyPath);

// The key of a camera: the accepted sub-key, or the default key for an empty
// path; null (logged) for a refused sub-key or a key that cannot be opened.
std::unique_ptr<ValueStore> OpenCameraSettings(Registry& registry, SettingsRoot root,
                                               const char* modelName, const std::string& path);

// Makes the registry the store behind "registry" for the deliverable's
// cameras (the application word is read at each open).
void InstallRegistrySettings(Registry& registry, SettingsRoot root);

}  // namespace vandrel::win
