// The Win32 bodies of the seams the data source runs on, under Wine: global
// memory keeps the rules its fake keeps, files at narrow paths open, fail,
// write and delete as the transfers expect, and the host's modules are found
// loaded or by their full path.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "win/global_memory_rules.h"
#include "win/win32/win32_plugin_seams.h"

namespace vandrel::win {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened also reads as an
// empty string, so an empty result alone does not prove that the file exists.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(WineTwainSeams, GlobalMemoryKeepsTheRulesOfItsFake) {
    CheckGlobalMemoryRules(Win32GlobalMemory());
}

TEST(WineTwainSeams, FilesAtNarrowPaths) {
    BinaryFiles& files = Win32BinaryFiles();
    // The process id keeps runs at the same time out of each other's folder; the first open below
    // relies on finding no a.bmp there.
    const fs::path folder =
        fs::temp_directory_path() / ("vandrel-seams-" + std::to_string(GetCurrentProcessId()));
    fs::create_directories(folder);
    const std::string path = (folder / "a.bmp").string();

    FileHandle made = files.OpenAlways(path.c_str());
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(files.Close(made));
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(fs::file_size(path), 0u) << "made empty";

    // This handle stays open across the next open, which has to fail because of it.
    FileHandle written = files.CreateAlways(path.c_str());
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(files.OpenAlways(path.c_str()), nullptr) << "shared with nobody";
    EXPECT_TRUE(files.Write(written, "BM", 2));
    // Writes follow on from each other: 2 bytes, then 3, give the 5 of "BMxyz". The handle must be
    // closed before ReadFile, which could not open the unshared file and would return an empty
    // string.
    EXPECT_TRUE(files.Write(written, "xyz", 3));
    EXPECT_TRUE(files.Close(written));
    EXPECT_EQ(ReadFile(path), "BMxyz");

    FileHandle kept = files.OpenAlways(path.c_str());
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(files.Close(kept));
    EXPECT_EQ(ReadFile(path), "BMxyz") << "an existing file stays as it is";
    FileHandle replaced = files.CreateAlways(path.c_str());
    EXPECT_TRUE(files.Close(replaced));
    EXPECT_EQ(fs::file_size(path), 0u) << "replaced";

    EXPECT_TRUE(files.Delete(path.c_str()));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(files.Delete(path.c_str()));
    // Only the last part of a path may be created, so a missing parent folder makes both calls
    // return null.
    const std::string missing = (folder / "no-such-folder" / "b.bmp").string();
    EXPECT_EQ(files.OpenAlways(missing.c_str()), nullptr);
    EXPECT_EQ(files.CreateAlways(missing.c_str()), nullptr);
    fs::remove_all(folder);
}

TEST(WineTwainSeams, ModulesOfTheHostProcess) {
    ProcessModules& modules = Win32ProcessModules();
    const WideString system = modules.SystemFolder();
    const WideString windows = modules.WindowsFolder();
    ASSERT_FALSE(system.empty());
    ASSERT_FALSE(windows.empty());
    EXPECT_NE(system.back(), L'\\');
    EXPECT_NE(modules.FindLoaded(L"kernel32.dll"), nullptr);
    // This holds only while neither the test program nor a library it loads brings in version.dll;
    // otherwise the check after Free would fail too.
    EXPECT_EQ(modules.FindLoaded(L"version.dll"), nullptr) << "not loaded by this program";
    EXPECT_EQ(modules.FindLoaded(L"no-such-module.dll"), nullptr);

    const WideString path = system + L"\\version.dll";
    ModuleHandle loaded = modules.LoadFromPath(path.c_str());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(modules.FindLoaded(L"version.dll"), loaded);
    EXPECT_NE(modules.Find(loaded, "GetFileVersionInfoSizeW"), nullptr);
    EXPECT_EQ(modules.Find(loaded, "NoSuchEntry"), nullptr);
    // Gives back the one reference LoadFromPath took. That the module then goes also shows that
    // FindLoaded added none of its own.
    modules.Free(loaded);
    EXPECT_EQ(modules.FindLoaded(L"version.dll"), nullptr) << "freed again";
    EXPECT_EQ(modules.LoadFromPath((windows + L"\\no-such-module.dll").c_str()), nullptr);
}

}  // namespace
}  // namespace vandrel::win
