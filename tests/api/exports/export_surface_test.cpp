// The shared library exports exactly the C interface.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <regex>
#include <string>

namespace {

// Lists the library's defined dynamic symbols with nm and fails on any name outside the two
// allowed prefixes.
std::string DynamicSymbols(const char* library) {
    const std::string command = std::string("nm -D --defined-only ") + library;
    // If popen fails the pointer is null, pclose is not called and the text stays empty, which the
    // test rejects first.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    char buffer[512];
    while (pipe && fgets(buffer, sizeof buffer, pipe.get())) out += buffer;
    return out;
}

TEST(ExportSurface, OnlyVandrelcamAndDllSymbols) {
    const std::string symbols = DynamicSymbols(VANDRELCAM_SO_PATH);
    ASSERT_FALSE(symbols.empty());
    std::smatch m;
    std::string rest = symbols;
    int count = 0;
    const std::regex line("[0-9a-f]+ ([A-Za-z]) ([^\n]+)\n");
    while (std::regex_search(rest, m, line)) {
        const std::string name = m[2];
        EXPECT_TRUE(name.rfind("Vandrelcam_", 0) == 0 || name.rfind("Dll", 0) == 0) << name;
        ++count;
        // The match points into `rest`, so the name is copied out before this assignment replaces
        // the text.
        rest = m.suffix();
    }
    EXPECT_GT(count, 0);
    // In nm's output T marks a global function in the code section.
    EXPECT_NE(symbols.find(" T DllPrefix\n"), std::string::npos);
    EXPECT_NE(symbols.find(" T Vandrelcam_log_File\n"), std::string::npos);
}

}  // namespace
