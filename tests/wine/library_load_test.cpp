// vandrelcam.dll as a host meets it under Wine: the load-time switches under
// HKEY_LOCAL_MACHINE\SYSTEM and a marker file beside the DLL take effect at
// LoadLibrary, and a machine without cameras enumerates none and opens none.
#include <gtest/gtest.h>
#include <windows.h>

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
    const auto replug = library.Entry<decltype(Vandrelcam_Replug)>("Vandrelcam_Replug");
    const auto gige = library.Entry<decltype(DllGigeEnable)>("DllGigeEnable");
    ASSERT_TRUE(enumerate && open && replug && gige);
    OrvixcamDeviceV2 devices[VANDRELCAM_MAX] = {};
    EXPECT_EQ(enumerate(devices), 0u);
    EXPECT_EQ(open(nullptr), nullptr);
    EXPECT_EQ(open("zx-1-2-1351-4660"), nullptr);
    EXPECT_EQ(replug("zx-1-2-1351-4660"), E_FAIL) << "no such device";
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
// told to stop and nothing waits on a thread's exit, so it returns at once
// (well inside the bounded wait a thread that ignores its stop would cost).
TEST(WineLibrary, FreeLibraryStopsTheNetworkEngineWithoutJoiningIt) {
    PrivateLibrary library;
    std::ofstream(library.Beside("vandrelcam.log")).close();
    ASSERT_TRUE(library.Load());
    const auto gige = library.Entry<decltype(DllGigeEnable)>("DllGigeEnable");
    ASSERT_NE(gige, nullptr);
    EXPECT_EQ(gige(nullptr, nullptr), S_OK);

    const ULONGLONG before = GetTickCount64();
    library.Unload();
    EXPECT_LT(GetTickCount64() - before, ULONGLONG{vandrel::win::kUnloadThreadWaitMs});

    const std::string log = ReadLines(library.Beside("vandrelcam.log"));
    EXPECT_NE(log.find("]gige_init\n"), std::string::npos) << log;
    EXPECT_NE(log.find("]gige_fini\n"), std::string::npos) << "the stop is logged\n" << log;
}

TEST(WineLibrary, WithoutAMarkerNoLogFileIsMade) {
    PrivateLibrary library;
    ASSERT_TRUE(library.Load());
    library.Unload();
    for (const auto& entry : fs::directory_iterator(library.Dll().parent_path()))
        EXPECT_EQ(entry.path().filename(), "vandrelcam.dll");
}

}  // namespace
