// vandrelcam.dll as a host meets it under Wine: the load-time switches under
// HKEY_LOCAL_MACHINE\SYSTEM and a marker file beside the DLL take effect at
// LoadLibrary, and a machine without cameras enumerates none and opens none.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "vandrelcam.h"
#include "win/library_startup.h"
#include "win/switch_guards.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kFlagSimd = 0x4000;
constexpr uint32_t kFlagIpp = 0x2000;
constexpr uint32_t kLevelBits = 0x48300;
constexpr uint32_t kLevelDebug = 0x200;

// DWORD values under HKEY_LOCAL_MACHINE\SYSTEM, removed again when it goes.
class SystemSwitches {
  public:
    SystemSwitches() {
        EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM", 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key_, nullptr),
                  ERROR_SUCCESS);
    }
    ~SystemSwitches() {
        for (const std::wstring& name : names_) RegDeleteValueW(key_, name.c_str());
        RegCloseKey(key_);
    }
    void Set(const wchar_t* name, DWORD value) {
        names_.push_back(name);
        EXPECT_EQ(RegSetValueExW(key_, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                                 sizeof value),
                  ERROR_SUCCESS);
    }

  private:
    HKEY key_ = nullptr;
    std::vector<std::wstring> names_;
};

// A copy of the tree's DLL in a folder of its own, so that its marker files
// concern no other program of the tree.
class PrivateLibrary {
  public:
    PrivateLibrary() {
        wchar_t self[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        folder_ =
            fs::temp_directory_path() / ("vandrel-load-" + std::to_string(GetCurrentProcessId()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        fs::copy_file(fs::path(self).parent_path() / "vandrelcam.dll", Dll());
    }
    ~PrivateLibrary() {
        Unload();
        fs::remove_all(folder_);
    }
    fs::path Dll() const { return folder_ / "vandrelcam.dll"; }
    fs::path Beside(const char* name) const { return folder_ / name; }
    bool Load() {
        module_ = LoadLibraryW(Dll().c_str());
        return module_ != nullptr;
    }
    void Unload() {
        if (module_) FreeLibrary(module_);
        module_ = nullptr;
    }
    template <class Function>
    Function* Entry(const char* name) const {
        return reinterpret_cast<Function*>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
    }

  private:
    fs::path folder_;
    HMODULE module_ = nullptr;
};

// The text of a file the library wrote in text mode, its line ends as "\n".
std::string ReadLines(const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(WineLibrary, SwitchesAndTheMarkerLogTakeEffectAtLoad) {
    SystemSwitches switches;
    switches.Set(L"DisableSIMD", vandrel::win::kDisableGuard);
    switches.Set(L"DisableIPP", vandrel::win::kDisableGuard + 1);  // not the guard: IPP stays
    switches.Set(L"LogLevel", 2);                                  // debug, over the marker's level
    switches.Set(L"FrontEnd", 1);
    switches.Set(L"CpuPolicy", 7);

    PrivateLibrary library;
    std::ofstream(library.Beside("vandrelcam.log")).close();  // the verbose log marker
    ASSERT_TRUE(library.Load());

    const auto flags = library.Entry<decltype(DllgetPrivateFlag)>("DllgetPrivateFlag");
    ASSERT_NE(flags, nullptr);
    EXPECT_EQ(flags() & kFlagSimd, 0u) << "DisableSIMD at its guard value";
    EXPECT_NE(flags() & kFlagIpp, 0u) << "DisableIPP at another value";
    EXPECT_EQ(flags() & kLevelBits, kLevelDebug) << "LogLevel replaces the marker's level";

    const auto enumerate = library.Entry<decltype(Vandrelcam_EnumV2)>("Vandrelcam_EnumV2");
    const auto open = library.Entry<decltype(Vandrelcam_Open)>("Vandrelcam_Open");
    const auto gige = library.Entry<decltype(DllGigeEnable)>("DllGigeEnable");
    ASSERT_TRUE(enumerate && open && gige);
    OrvixcamDeviceV2 devices[VANDRELCAM_MAX] = {};
    EXPECT_EQ(enumerate(devices), 0u);
    EXPECT_EQ(open(nullptr), nullptr);
    EXPECT_EQ(open(L"zx-1-2-1351-4660"), nullptr) << "no identifier form of Windows";
    EXPECT_EQ(gige(nullptr, nullptr), S_OK) << "the first enable starts the engine";
    EXPECT_EQ(gige(nullptr, nullptr), 1);
    EXPECT_EQ(enumerate(devices), 0u) << "and it finds no network camera";
    library.Unload();

    const std::string log = ReadLines(library.Beside("vandrelcam.log"));
    for (const char* line : {"sdk: vandrelcam.dll, 3.12.20261221\n", "arch: x64\n", "log: debug\n",
                             ", simd = false, ipp = true\n"}) {
        EXPECT_NE(log.find(line), std::string::npos) << line << " in\n" << log;
    }
    for (const char* start : {"]cpu: ", "]mem: ", "]os: win, ", "]cpu = "})
        EXPECT_NE(log.find(start), std::string::npos) << start << " in\n" << log;
}

// FreeLibrary runs the unload under the loader lock: the network engine is
// told to stop and nothing waits on a thread's exit; no thread is left
// running past its bounded wait (the stop would log it).
TEST(WineLibrary, FreeLibraryStopsTheNetworkEngineWithoutJoiningIt) {
    PrivateLibrary library;
    std::ofstream(library.Beside("vandrelcam.log")).close();
    ASSERT_TRUE(library.Load());
    const auto gige = library.Entry<decltype(DllGigeEnable)>("DllGigeEnable");
    ASSERT_NE(gige, nullptr);
    EXPECT_EQ(gige(nullptr, nullptr), S_OK);

    library.Unload();

    const std::string log = ReadLines(library.Beside("vandrelcam.log"));
    EXPECT_NE(log.find("]gige_init\n"), std::string::npos) << log;
    EXPECT_NE(log.find("]init\n"), std::string::npos) << "the socket layer bound\n" << log;
    EXPECT_NE(log.find("]gige_fini\n"), std::string::npos) << "the stop is logged\n" << log;
    EXPECT_EQ(log.find("threads still running, left"), std::string::npos) << log;
}

// A machine without cameras: every enumeration answers 0 with its wide
// records untouched, replug and the device-stack dump find no device node.
TEST(WineLibrary, TheDeviceListOfAMachineWithoutCameras) {
    static_assert(sizeof(OrvixcamDeviceV2) == 264, "the wide record");
    PrivateLibrary library;
    ASSERT_TRUE(library.Load());
    using Enumerate = unsigned(OrvixcamDeviceV2*);
    for (const char* name :
         {"Vandrelcam_EnumV2", "DllEnumV2", "DllEnumCamera", "Vandrelcam_EnumWithName"}) {
        const auto enumerate = library.Entry<Enumerate>(name);
        ASSERT_NE(enumerate, nullptr) << name;
        OrvixcamDeviceV2 devices[VANDRELCAM_MAX];
        std::memset(devices, 0x5A, sizeof devices);
        EXPECT_EQ(enumerate(devices), 0u) << name;
        EXPECT_EQ(enumerate(nullptr), 0u) << name;
        EXPECT_EQ(reinterpret_cast<const unsigned char*>(devices)[0], 0x5A) << name;
    }

    for (const char* name : {"Vandrelcam_Replug", "DllReplug"}) {
        const auto replug = library.Entry<decltype(Vandrelcam_Replug)>(name);
        ASSERT_NE(replug, nullptr) << name;
        EXPECT_EQ(replug(nullptr), E_INVALIDARG) << name;
        EXPECT_EQ(replug(L""), E_INVALIDARG) << name;
        // Without a configuration manager (it may be a stub here) or without a node.
        const HRESULT replugged = replug(L"3-1234");
        EXPECT_TRUE(replugged == E_NOTIMPL || replugged == E_INVALIDARG) << std::hex << replugged;
    }

    const auto dump = library.Entry<decltype(DllDumpStack)>("DllDumpStack");
    ASSERT_NE(dump, nullptr);
    wchar_t storage[VANDRELCAM_STACK_LINES][VANDRELCAM_STACK_LINE_LEN];
    wchar_t* lines[VANDRELCAM_STACK_LINES];
    for (size_t i = 0; i < VANDRELCAM_STACK_LINES; ++i) {
        storage[i][0] = L'?';
        lines[i] = storage[i];
    }
    dump(L"\\\\?\\usb#vid_0547&pid_1234#6&aa&0&1", lines);
    dump(nullptr, lines);
    dump(L"", nullptr);
    EXPECT_EQ(storage[0][0], L'?') << "no node, no line";
}

TEST(WineLibrary, WithoutAMarkerNoLogFileIsMade) {
    PrivateLibrary library;
    ASSERT_TRUE(library.Load());
    library.Unload();
    for (const auto& entry : fs::directory_iterator(library.Dll().parent_path()))
        EXPECT_EQ(entry.path().filename(), "vandrelcam.dll");
}

}  // namespace
