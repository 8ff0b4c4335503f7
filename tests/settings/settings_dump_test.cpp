/*
 * Exercises the ways settings leave the program: an export to a text target, a dump switch that
 * can also write at once, and the save at stop. The tests build an Implcfg from a store string,
 * pair it with a FakeHost that puts a counter key into that same tree, and then check the HRESULT,
 * the counter and what reached the fake memory or the disk. The counter tells whether the host was
 * asked to save, and how often, before the write. The last group calls the store's own dump and
 * looks at what a file write leaves in the directory.
 */
#include "settings/settings_dump.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "settings/implcfg.h"
#include "settings_fixtures.h"

namespace vandrel {
namespace {

using test::FakeMemory;

// Stands in for the camera: its "current settings" are one counter key.
class FakeHost : public SettingsHost {
  public:
    // The tree is held by reference, so it has to outlive the host and be the same tree that is
    // passed to the function under test; otherwise "Saves" would land where no check looks.
    explicit FakeHost(Implcfg& cfg) : cfg_(cfg) {}
    // The increment comes first, so the first save stores 1, and a test that sets the counter back
    // to 0 gets the same stored value again.
    void SaveCurrentSettings() override { cfg_.putInt<int32_t>("Saves", ++saves); }
    SettingsMemory* Memory() override { return &memory; }

    FakeMemory memory;
    int saves = 0;

  private:
    Implcfg& cfg_;
};

// Compares the four signature bytes and nothing behind them. Fresh FakeMemory holds 0xFF, so a
// match means that something was written at this address.
bool IsImageAt(const FakeMemory& memory, uint32_t address) {
    const auto bytes = memory.At(address, 4);
    return std::string(bytes.begin(), bytes.end()) == "CFBZ";
}

std::vector<std::string> DirEntries(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename());
    // directory_iterator promises no order, so the names are sorted before they are compared with
    // a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

// "*" goes to the address in the store string, 1024, and "0x" text is parsed as hexadecimal: 0X2a0
// = 2*256 + 10*16 = 672. The value 0x100000000 is 2^32, one more than 32 bits hold, so it is
// refused. Other text is a path, and its last extension, in either case, picks JSON over INI.
TEST(SettingsExport, TextChoosesImageAddressOrFileFormat) {
    test::TempDir dir;
    // A directory with a JSON-looking name lets "x.json/inside" show that only the file's own name
    // decides the format.
    std::filesystem::create_directory(dir.File("x.json"));
    struct Case {
        std::string text;
        HRESULT result;    // S_OK, or a failure; images answer the bytes written
        int64_t address;   // where an image goes, -1 for none
        const char* file;  // file written, and whether it is JSON
        bool json;
    } cases[] = {
        {"*", 1, 1024, nullptr, false},
        {"0x200", 1, 512, nullptr, false},
        {"0X2a0", 1, 672, nullptr, false},
        {"0x", E_INVALIDARG, -1, nullptr, false},
        {"0x2g0", E_INVALIDARG, -1, nullptr, false},
        {"0x100000000", E_INVALIDARG, -1, nullptr, false},
        {dir.File("a.JSON"), S_OK, -1, "a.JSON", true},
        {dir.File("b.json"), S_OK, -1, "b.json", true},
        {dir.File("c.ini"), S_OK, -1, "c.ini", false},
        {dir.File("noextension"), S_OK, -1, "noextension", false},
        {dir.File("d.json.bak"), S_OK, -1, "d.json.bak", false},
        {dir.File("x.json/inside"), S_OK, -1, "x.json/inside", false},
        {dir.File("missing/e.ini"), E_FAIL, -1, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Implcfg cfg("M", "eeprom=1024");
        FakeHost host(cfg);
        cfg.putInt<int32_t>("Gamma", 100);
        const HRESULT hr = dump_to_file(cfg, host, c.text.c_str());
        EXPECT_EQ(host.saves, 1);  // the camera's settings go in first
        // A table result of 1 means a positive byte count, because the compressed length is not
        // fixed by the test.
        if (c.result == 1) {
            EXPECT_GT(hr, 0);
        } else {
            EXPECT_EQ(hr, c.result);
        }
        if (c.address >= 0) {
            EXPECT_TRUE(IsImageAt(host.memory, static_cast<uint32_t>(c.address)));
        } else {
            EXPECT_EQ(host.memory.writes, 0);
        }
        if (c.file) {
            const std::string content = test::ReadWholeFile(dir.File(c.file));
            // Keys come out in the order they were put in: Gamma before the call, Saves from the
            // host during it.
            EXPECT_EQ(content, c.json ? "{\n    \"Gamma\": \"100\",\n    \"Saves\": \"1\"\n}\n"
                                      : "Gamma=100\nSaves=1\n");
        }
    }
}

// A missing tree, a null text and an empty text have different answers. The zero counter at the
// end shows that bad text is refused before the host is asked to save.
TEST(SettingsExport, RefusedWithoutTreeOrText) {
    Implcfg none("M", nullptr);
    FakeHost noTree(none);
    EXPECT_EQ(dump_to_file(none, noTree, "*"), E_NOTIMPL);
    Implcfg cfg("M", "eeprom");
    FakeHost host(cfg);
    EXPECT_EQ(dump_to_file(cfg, host, nullptr), E_POINTER);
    EXPECT_EQ(dump_to_file(cfg, host, ""), E_INVALIDARG);
    EXPECT_EQ(host.saves, 0);
}

TEST(SettingsExport, FailedFileWriteIsLogged) {
    Implcfg cfg("M", "eeprom");
    FakeHost host(cfg);
    test::LogCapture log;
    EXPECT_EQ(dump_to_file(cfg, host, "/nonexistent-dir/settings.ini"), E_FAIL);
    EXPECT_TRUE(log.Has("dump_to_file: /nonexistent-dir/settings.ini\n"));
    // Only the prefix is checked, since the exception's wording depends on the library and the
    // system.
    EXPECT_TRUE(log.Has("dump_to_file: ex = "));
}

TEST(SettingsDumpOption, AnswersFollowTheSwitch) {
    Implcfg none("M", nullptr);
    FakeHost noTree(none);
    bool noTreeSwitch = true;
    // Without a tree even 5 answers E_NOTIMPL rather than E_INVALIDARG, so the tree is tested
    // before the value.
    for (int value : {-1, 0, 1, 5})
        EXPECT_EQ(PutDumpCfg(none, noTree, noTreeSwitch, value), E_NOTIMPL);

    test::TempDir dir;
    Implcfg cfg("M", ("ini=" + dir.File("s.ini")).c_str());
    FakeHost host(cfg);
    bool dumpSwitch = true;  // on with every open
    // The steps share one switch, so their order matters: a value equal to the current state
    // answers S_FALSE, a change answers S_OK, and 2 or -2 is refused with the switch left as it
    // was.
    struct Step {
        int32_t value;
        HRESULT answer;
        bool switchAfter;
    } steps[] = {{1, S_FALSE, true},       {0, S_OK, false}, {0, S_FALSE, false},
                 {2, E_INVALIDARG, false}, {1, S_OK, true},  {-2, E_INVALIDARG, true}};
    for (const Step& s : steps) {
        EXPECT_EQ(PutDumpCfg(cfg, host, dumpSwitch, s.value), s.answer) << s.value;
        EXPECT_EQ(dumpSwitch, s.switchAfter) << s.value;
    }
    // Turning the switch on or off neither saves nor writes; it only decides what a later stop
    // does.
    EXPECT_EQ(host.saves, 0);
    EXPECT_FALSE(std::filesystem::exists(dir.File("s.ini")));
    // -1 saves the camera's settings and writes the store now.
    EXPECT_EQ(PutDumpCfg(cfg, host, dumpSwitch, -1), S_OK);
    EXPECT_EQ(host.saves, 1);
    EXPECT_EQ(test::ReadWholeFile(dir.File("s.ini")), "Saves=1\n");
}

// An unwritable store answers E_INVALIDARG here, whereas dump_to_file answers E_FAIL for an
// unwritable path. Callers that tell the two apart depend on this.
TEST(SettingsDumpOption, StoreWriteFailureAnswers) {
    Implcfg cfg("M", "ini=/nonexistent-dir/s.ini");
    FakeHost host(cfg);
    bool dumpSwitch = true;
    test::LogCapture log;
    EXPECT_EQ(PutDumpCfg(cfg, host, dumpSwitch, -1), E_INVALIDARG);
    EXPECT_TRUE(log.Has("dump: i, /nonexistent-dir/s.ini\n"));
    EXPECT_TRUE(log.Has("dump: ex = "));
}

TEST(SettingsAtStop, SwitchDecidesWhetherTheStoreIsWritten) {
    test::TempDir dir;
    const std::string file = dir.File("s.json");
    Implcfg cfg("M", ("json=" + file).c_str());
    FakeHost host(cfg);
    SaveSettingsAtStop(cfg, host, false);
    EXPECT_EQ(host.saves, 1);
    EXPECT_EQ(cfg.getIntOr("Saves", 0), 1);       // the tree is updated ...
    EXPECT_FALSE(std::filesystem::exists(file));  // ... the file is not
    SaveSettingsAtStop(cfg, host, true);
    EXPECT_NE(test::ReadWholeFile(file).find("\"Saves\": \"2\""), std::string::npos);
    // This stop raises the counter to 3 in the tree alone, so still finding 2 in the file shows
    // that it was not rewritten.
    SaveSettingsAtStop(cfg, host, false);
    EXPECT_NE(test::ReadWholeFile(file).find("\"Saves\": \"2\""), std::string::npos);
}

// Setting the counter back to 0 is what makes the second stop produce the same text. Without it
// Saves would become 2, and the image would have to be written again.
TEST(SettingsAtStop, CameraMemoryStoreSkipsAnUnchangedImage) {
    Implcfg cfg("M", "eeprom=256");
    FakeHost host(cfg);
    SaveSettingsAtStop(cfg, host, true);
    EXPECT_TRUE(IsImageAt(host.memory, 256));
    EXPECT_EQ(host.memory.writes, 1);
    // The host writes the same value again: nothing changes, nothing is written.
    host.saves = 0;
    SaveSettingsAtStop(cfg, host, true);
    EXPECT_EQ(host.memory.writes, 1);
}

TEST(SettingsAtStop, NoTreeWritesNothing) {
    Implcfg cfg("M", "ini=");
    FakeHost host(cfg);
    SaveSettingsAtStop(cfg, host, true);
    // The host is asked to save even though there is nothing to write to.
    EXPECT_EQ(host.saves, 1);
    EXPECT_EQ(cfg.dump(&host.memory), E_INVALIDARG);
    EXPECT_EQ(host.memory.writes, 0);
}

// gtest builds a new fixture object for each test, so directory listings hold only what that test
// created.
class SettingsFileWrite : public ::testing::Test {
  protected:
    std::string Store(const char* name) { return dir_.File(name); }
    test::TempDir dir_;
};

TEST_F(SettingsFileWrite, FailedWriteLeavesTheOldFileWhole) {
    const std::string file = Store("s.ini");
    test::WriteWholeFile(file, "Gamma=120\n");
    Implcfg cfg("M", ("ini=" + file).c_str());
    // These lines take 70 + 810 + 1100 = 1980 bytes, far above the 512-byte limit set below, so
    // the write fails after it has begun.
    for (int i = 0; i < 200; ++i) cfg.putInt<int32_t>(("Key" + std::to_string(i)).c_str(), i);
    // The disk "fills up" part way through the new file.
    struct sigaction ignore = {}, saved = {};
    // SIGXFSZ ends the process by default when a file grows past the limit. Ignored, it lets the
    // write fail with an error the code can handle.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &saved);
    rlimit limit, oldLimit;
    getrlimit(RLIMIT_FSIZE, &oldLimit);
    limit = oldLimit;
    // Only the soft limit is lowered. The hard limit stays, so the old value can be restored
    // without special rights.
    limit.rlim_cur = 512;
    setrlimit(RLIMIT_FSIZE, &limit);
    const HRESULT hr = cfg.dump(nullptr);
    // The limit holds for the whole process, so it is lifted before the checks, whose output may
    // itself go to a file.
    setrlimit(RLIMIT_FSIZE, &oldLimit);
    sigaction(SIGXFSZ, &saved, nullptr);
    EXPECT_EQ(hr, E_INVALIDARG);
    EXPECT_EQ(test::ReadWholeFile(file), "Gamma=120\n");
    EXPECT_EQ(DirEntries(dir_.path()),
              std::vector<std::string>{"s.ini"});  // no temporary file left
    EXPECT_EQ(cfg.dump(nullptr), S_OK);
    // 10 bytes of "Gamma=120\n", 7 of "Key0=0\n" and 2 of the next key make 19. Gamma, read from
    // the old file, keeps its place before the new keys.
    EXPECT_EQ(test::ReadWholeFile(file).substr(0, 19), "Gamma=120\nKey0=0\nKe");
    EXPECT_EQ(DirEntries(dir_.path()), std::vector<std::string>{"s.ini"});
}

// Replacing the file at the link's own path would turn the link into a plain file, and a newly
// created file would get default permissions. The store therefore has to write to the link's
// target and carry its mode over.
TEST_F(SettingsFileWrite, KeepsPermissionsAndSymbolicLinks) {
    const std::string real = Store("real.ini");
    const std::string link = Store("link.ini");
    test::WriteWholeFile(real, "Gamma=1\n");
    ASSERT_EQ(chmod(real.c_str(), 0640), 0);
    ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
    Implcfg cfg("M", ("ini=" + link).c_str());
    EXPECT_EQ(cfg.getIntOr("Gamma", 0), 1);
    cfg.putInt<int32_t>("Gamma", 2);
    EXPECT_EQ(cfg.dump(nullptr), S_OK);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(test::ReadWholeFile(real), "Gamma=2\n");
    struct stat st;
    ASSERT_EQ(stat(real.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also holds.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(SettingsFileWrite, DirectoryInTheWayIsAnError) {
    std::filesystem::create_directory(Store("s.ini"));
    Implcfg cfg("M", ("ini=" + Store("s.ini")).c_str());
    cfg.putInt<int32_t>("Gamma", 2);
    EXPECT_EQ(cfg.dump(nullptr), E_INVALIDARG);
    EXPECT_TRUE(std::filesystem::is_directory(Store("s.ini")));
}

}  // namespace
}  // namespace vandrel
