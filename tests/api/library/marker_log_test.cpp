// Load-time behaviour of the shared library: each case copies the built
// library into a scratch folder beside marker files and loads it in a child
// process, so every load starts from a fresh library state.
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "api/library/marker_log.h"
#include "support/temp_dir.h"

namespace vandrel {
namespace {

namespace fs = std::filesystem;

// Loads `library` in a child; the child writes DllgetPrivateFlag to `flagsOut`.
bool LoadInChild(const std::string& library, const std::string& flagsOut) {
    // The library is mapped only in the child, so nothing it sets up while loading stays in the
    // test process for the next case. Exit codes 2, 3 and 4 separate a failed dlopen, a missing
    // export and an unwritable flags file. The child leaves through _exit, which skips the exit
    // handlers and the stdio buffers it inherited from the test program.
    const pid_t pid = fork();
    if (pid == 0) {
        void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) _exit(2);
        auto get = reinterpret_cast<uint32_t (*)()>(dlsym(handle, "DllgetPrivateFlag"));
        if (!get) _exit(3);
        FILE* out = fopen(flagsOut.c_str(), "w");
        if (!out) _exit(4);
        fprintf(out, "%u", get());
        // _exit does not flush stdio, so without this fclose the number could be lost and the
        // parent would read an empty file.
        fclose(out);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal while loading fails the first test, so a crash counts as a failed
    // load as well.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class MarkerLogTest : public ::testing::Test {
protected:
    // The marker names are built from the library's own path, so the fixture needs a private copy
    // with no other files around it.
    void SetUp() override {
        library_ = dir_.File("libvandrelcam.so");
        fs::copy_file(VANDRELCAM_SO_PATH, library_);
    }
    void Touch(const char* suffix) { test::WriteWholeFile(MarkerCandidate(library_, suffix), ""); }
    // The child has its own memory, so the flags come back as decimal text in flags.txt, which
    // then lies beside the library. std::stoul throws if that text does not start with a number.
    uint32_t Load() {
        const std::string flags = dir_.File("flags.txt");
        EXPECT_TRUE(LoadInChild(library_, flags));
        return static_cast<uint32_t>(std::stoul(test::ReadWholeFile(flags)));
    }
    std::string Log(const char* suffix) { return test::ReadWholeFile(MarkerCandidate(library_, suffix)); }
    test::TempDir dir_;
    std::string library_;
};

TEST(MarkerCandidate, OnlyTheLastDottedPartIsReplaced) {
    EXPECT_EQ(MarkerCandidate("/a/libvandrelcam.so", "debug.log"), "/a/libvandrelcam.debug.log");
    // The cut is at the last dot: "12" goes and ".so.3" stays. In the next case the only dot
    // belongs to the directory, so nothing is cut and the suffix is appended.
    EXPECT_EQ(MarkerCandidate("/a/libvandrelcam.so.3.12", "log"), "/a/libvandrelcam.so.3.log");
    EXPECT_EQ(MarkerCandidate("/a.b/libvandrelcam", "alog"), "/a.b/libvandrelcam.alog");
}

TEST_F(MarkerLogTest, DebugMarkerOpensTheLogWithTheReport) {
    Touch("debug.log");
    const uint32_t flags = Load();
    // 0x48300 gathers the four level bits: 0x40000 detail, 0x8000 verbose, 0x200 debug and 0x100
    // error. Comparing the masked value shows that debug is set and the other three are not.
    EXPECT_EQ(flags & 0x48300u, 0x200u);
    EXPECT_EQ(flags & 0x6000u, 0x6000u) << "SIMD and IPP allowed on Linux";
    const std::string log = Log("debug.log");
    EXPECT_TRUE(std::regex_search(log, std::regex("^\\[00:00:00\\.[0-9]{3}\\]\\[[0-9]+\\]sdk: libvandrelcam.so, 3\\.12\\.20261221\n")))
        << log;
    const char* reportLines[] = {
        "\\]cpu: [^\n]+\n",
        "\\]mem: [0-9]+ kB\n",
        "\\]os: Linux [^\n]+\n",
        "\\]arch: x64, [0-9]+\\.[0-9]+\\.[0-9]+, zerocopy = (support|not support)\n",
        "\\]log: debug\n",
        "\\]cpu = [0-9]+, simd = true, ipp = true\n",
    };
    // The patterns are searched one by one, so this checks that the lines are present, not their
    // order.
    for (const char* line : reportLines) EXPECT_TRUE(std::regex_search(log, std::regex(line))) << line << "\n" << log;
}

TEST_F(MarkerLogTest, EarlierRowWins) {
    // The losing marker is created first, so the result cannot come from the order of creation.
    Touch("log");        // row 3
    Touch("debug.log");  // row 1
    EXPECT_EQ(Load() & 0x48300u, 0x200u);
    EXPECT_NE(Log("debug.log").find("log: debug"), std::string::npos);
    EXPECT_EQ(Log("log"), "");
}

TEST_F(MarkerLogTest, RowsSetTheirBitsAndOpenMode) {
    struct Case {
        const char* suffix;
        uint32_t bits;
        bool append;
        const char* levelLine;
    } cases[] = {
        {"detail.log", 0x40000, false, "log: detail"},
        {"error.alog", 0x100, true, "log: error"},
        {"dlog", 0x8400, false, "log: verbose"},
        {"glog", 0x18000, false, "log: verbose"},
        {"debug.llog", 0x20200, false, "log: debug"},
        {"error.dllog", 0x20500, false, "log: error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.suffix);
        // Markers from the round before must go, because one from an earlier row would win over
        // the suffix under test.
        for (const auto& entry : fs::directory_iterator(dir_.path()))
            if (entry.path() != library_) fs::remove(entry.path());
        test::WriteWholeFile(MarkerCandidate(library_, c.suffix), "old line\n");
        const uint32_t flags = Load();
        // The wider mask adds 0x400, 0x10000 and 0x20000 to the level bits, so dlog must give
        // exactly 0x8000 | 0x400 = 0x8400.
        EXPECT_EQ(flags & (0x48300u | 0x30400u), c.bits);
        const std::string log = Log(c.suffix);
        // rfind with position 0 is a starts-with test: the old line survives only where the log is
        // opened for appending.
        EXPECT_EQ(log.rfind("old line\n", 0) == 0, c.append);
        EXPECT_NE(log.find(c.levelLine), std::string::npos);
        // Bit 0x20000 changes the time stamp to one with a four-digit group and a T, as in 0x20200
        // and 0x20500; the other rows must not match that pattern.
        const bool wallClock = (c.bits & 0x20000u) != 0;
        EXPECT_EQ(std::regex_search(log, std::regex("\\[[0-9]{4}T[0-9:.]+\\]\\[[0-9]+\\]sdk: ")), wallClock) << log;
    }
}

TEST_F(MarkerLogTest, MarkerThatCannotBeOpenedIsSkipped) {
    // Opening a directory for writing fails, so the search has to go on to the error.log row
    // instead of ending without a log.
    fs::create_directory(MarkerCandidate(library_, "detail.log"));  // exists, cannot be opened as a file
    Touch("error.log");
    EXPECT_EQ(Load() & 0x48300u, 0x100u);
    EXPECT_NE(Log("error.log").find("sdk: "), std::string::npos);
}

TEST_F(MarkerLogTest, NoMarkerNoLog) {
    EXPECT_EQ(Load() & 0x48300u, 0u);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 2);  // library + flags
}

}  // namespace
}  // namespace vandrel
