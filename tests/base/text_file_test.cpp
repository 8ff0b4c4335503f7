/*
 * Writes one small file of "key: value" lines to a temporary directory and checks what
 * ReadTextFile returns for each key in a table, then for a file that does not exist.
 */
#include "base/text_file.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace vandrel {
namespace {

TEST(ReadTextFile, ValueRules) {
    test::TempDir dir;
    const std::string path = dir.File("info");
    // The blank first line and the tab before a colon must not hinder the lookup: "model name" is
    // still found on the third line.
    test::WriteWholeFile(path,
                         "\n"
                         "processor\t: 0\n"
                         "model name\t:    Test CPU @ 3.0GHz\n"
                         "model name\t: second\n"
                         "MemTotal:       16318328 kB\n"
                         "flags: a:b\n"
                         "empty:\n"
                         "nocolon here\n");
    struct Case {
        const char* key;
        const char* value;
    } cases[] = {
        {"model name", "Test CPU @ 3.0GHz"},  // leading spaces gone, first line wins
        {"MemTotal", "16318328 kB"},          // line end cut
        {"flags", "a"},                       // a colon inside the value ends it
        {"empty", ""},
        {"nocolon", ""},
        {"missing", ""},
    };
    // An empty value, a line without a colon and an absent key all give "", so a caller cannot
    // tell them apart.
    for (const Case& c : cases) EXPECT_EQ(ReadTextFile(path.c_str(), c.key), c.value) << c.key;
    // "none" was never created, so a failed open also reads as "".
    EXPECT_EQ(ReadTextFile(dir.File("none").c_str(), "x"), "");
}

}  // namespace
}  // namespace vandrel
