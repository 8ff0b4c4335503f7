/*
 * Loads the filter server and reads back the traces its registration leaves; the functions here
 * only read. FilterExports resolves the exports a test calls, and the result can then be seen
 * along two paths. InstancesOf walks the category's keys directly, using ReadText on each, while
 * VideoInputFilters asks the system device enumerator, as a host application would. Failures come
 * back as empty results, not error codes. VideoInputFilters needs COM initialised on the calling
 * thread.
 */
#pragma once
// What the Wine tests of the filter server read back from the registry and
// the system device enumerator: text values, keys, the category's instance
// keys of one class, and the filters listed as video inputs.
#include <dshow.h>
#include <windows.h>

#include <string>
#include <vector>

namespace vandrel::test {

// Relative to HKEY_CLASSES_ROOT, whereas the mirror path below is relative to HKEY_LOCAL_MACHINE,
// so each must be paired with its own root.
constexpr wchar_t kInstanceKey[] = L"CLSID\\{860BB310-5D01-11d0-BD3B-00A0C911CE86}\\Instance";
constexpr wchar_t kMirrorInstanceKey[] =
    L"SOFTWARE\\WOW6432Node\\Classes\\CLSID\\{860BB310-5D01-11d0-BD3B-00A0C911CE86}\\Instance";

// The server's exports, from a module loaded for the test's time.
struct FilterExports {
    // If the load fails, every export pointer stays null and Complete returns false, so check that
    // before calling through any of them. The pointers are valid only while this object lives.
    explicit FilterExports(const wchar_t* file) : module(LoadLibraryW(file)) {
        if (!module) return;
        registerServer = Find<HRESULT(WINAPI*)()>("DllRegisterServer");
        unregisterServer = Find<HRESULT(WINAPI*)()>("DllUnregisterServer");
        monitor = Find<void(WINAPI*)(wchar_t*, int)>("DshowMon");
        enumCamera = Find<int(WINAPI*)()>("DshowEnumCamera");
        modelName = Find<const wchar_t*(WINAPI*)(unsigned)>("DshowGetModelName");
    }
    ~FilterExports() {
        if (module) FreeLibrary(module);
    }
    // A copy would free the same module handle a second time.
    FilterExports(const FilterExports&) = delete;
    FilterExports& operator=(const FilterExports&) = delete;
    bool Complete() const {
        return registerServer && unregisterServer && monitor && enumCamera && modelName;
    }
    template <class F>
    F Find(const char* name) const {
        return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    }

    HMODULE module;
    HRESULT(WINAPI* registerServer)() = nullptr;
    HRESULT(WINAPI* unregisterServer)() = nullptr;
    void(WINAPI* monitor)(wchar_t*, int) = nullptr;
    int(WINAPI* enumCamera)() = nullptr;
    const wchar_t*(WINAPI* modelName)(unsigned) = nullptr;
};

inline std::wstring ReadText(HKEY root, const std::wstring& path, const wchar_t* name) {
    wchar_t text[512] = {};
    // The size is in bytes and leaves out the last character: 1022 of 1024, so the zeroed final
    // element always ends the text. A missing value, another type or a longer text gives an empty
    // string. A null name reads the key's default value.
    DWORD size = sizeof text - sizeof(wchar_t);
    if (RegGetValueW(root, path.c_str(), name, RRF_RT_REG_SZ, nullptr, text, &size) !=
        ERROR_SUCCESS)
        return L"";
    return text;
}

inline bool KeyExists(HKEY root, const std::wstring& path) {
    HKEY key = nullptr;
    // Any failure to open counts as absent, including denied access.
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// The instance keys of the category whose "CLSID" is `clsid`.
inline std::vector<std::wstring> InstancesOf(const wchar_t* clsid, HKEY root = HKEY_CLASSES_ROOT,
                                             const wchar_t* parent = kInstanceKey) {
    std::vector<std::wstring> found;
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, parent, 0, KEY_READ, &key) != ERROR_SUCCESS) return found;
    wchar_t name[261];
    for (DWORD i = 0;; ++i) {
        // RegEnumKeyExW overwrites the length with that of the name found, so it has to be reset
        // to the buffer's capacity, in characters, on every round.
        DWORD length = 261;
        if (RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        const std::wstring value = ReadText(root, std::wstring(parent) + L"\\" + name, L"CLSID");
        // GUID text may differ in letter case, so the comparison ignores it. The result is the
        // child key's name, not its full path.
        if (_wcsicmp(value.c_str(), clsid) == 0) found.push_back(name);
    }
    RegCloseKey(key);
    return found;
}

// The friendly names and CLSIDs the system device enumerator lists in the
// video-input category.
struct ListedFilter {
    std::wstring name, clsid;
};
inline std::vector<ListedFilter> VideoInputFilters() {
    std::vector<ListedFilter> listed;
    ICreateDevEnum* devices = nullptr;
    if (FAILED(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER,
                                IID_ICreateDevEnum, reinterpret_cast<void**>(&devices))))
        return listed;
    IEnumMoniker* monikers = nullptr;
    // An empty category answers S_FALSE with no enumerator, which SUCCEEDED would let through;
    // hence the exact comparison.
    if (devices->CreateClassEnumerator(CLSID_VideoInputDeviceCategory, &monikers, 0) == S_OK) {
        IMoniker* moniker = nullptr;
        while (monikers->Next(1, &moniker, nullptr) == S_OK) {
            IPropertyBag* bag = nullptr;
            if (SUCCEEDED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag,
                                                 reinterpret_cast<void**>(&bag)))) {
                ListedFilter filter;
                // Each property name is paired with the field it fills. One that is missing or
                // isn't a string leaves its field empty, and the filter is still listed.
                for (auto [name, out] : {std::pair{L"FriendlyName", &filter.name},
                                         std::pair{L"CLSID", &filter.clsid}}) {
                    VARIANT value;
                    VariantInit(&value);
                    if (SUCCEEDED(bag->Read(name, &value, nullptr)) && value.vt == VT_BSTR)
                        *out = value.bstrVal;
                    // Frees the string Read allocated, after its text has been copied into the
                    // field.
                    VariantClear(&value);
                }
                listed.push_back(filter);
                bag->Release();
            }
            moniker->Release();
        }
        monikers->Release();
    }
    devices->Release();
    return listed;
}

}  // namespace vandrel::test
