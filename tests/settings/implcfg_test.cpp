/*
 * Covers the settings store from its parameter string to its file on disk. The semicolon-separated
 * string passed to the constructor sets the open options and picks a store kind, which decides
 * whether there is a tree. Writes put decimal text into that tree, typed reads parse and clamp it,
 * and dump or dumpAtStop carries it to the file. The integer parser is also checked alone. File
 * tests share a fixture with a temporary directory per test, and log captures are opened before
 * the store is built because loading happens in its constructor.
 */
#include "settings/implcfg.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <thread>

#include "settings/integer_text.h"
#include "settings_fixtures.h"

namespace vandrel {
namespace {

// When two tokens name a store, the later one decides: "json=/tmp/a.json;ini=b.ini" ends with kind
// 'i' and path "b.ini". Token names are case-sensitive, so "Wb=rgb" changes nothing, and empty
// tokens between semicolons are skipped. For zerocopy, both "0" and "off" give false while 7 gives
// true; a cpulatency that is no number reads as 0.
TEST(ImplcfgParameters, TokensSetTheOpenParameters) {
    struct Case {
        const char* params;
        char kind;
        const char* path;
        bool temptint, aeEnable, god, disableAf, zerocopy;
        int32_t cpulatency;
    } cases[] = {
        {nullptr, 0, "", true, true, false, false, true, 0},
        {"", 0, "", true, true, false, false, true, 0},
        {"wb=rgb;ae=false", 0, "", false, false, false, false, true, 0},
        // The later token wins.
        {"wb=rgb;ae=true;wb=temptint", 0, "", true, true, false, false, true, 0},
        // "ae" never turns automatic exposure back on; unknown "wb" values leave it.
        {"ae=false;ae=true;wb=gray", 0, "", true, false, false, false, true, 0},
        {"eeprom", 'e', "", true, true, false, false, true, 0},
        {"eeprom=1024", 'e', "1024", true, true, false, false, true, 0},
        {"json=/tmp/a.json;ini=b.ini", 'i', "b.ini", true, true, false, false, true, 0},
        // "god" counts only with a value after "="; three parts are ignored.
        {"god;disableaf", 0, "", true, true, false, false, true, 0},
        {"god=;disableaf=1", 0, "", true, true, true, true, true, 0},
        {"god=1=2;wb=rgb=x", 0, "", true, true, false, false, true, 0},
        {"zerocopy=0;cpulatency=25", 0, "", true, true, false, false, false, 25},
        {"zerocopy=7;cpulatency=fast", 0, "", true, true, false, false, true, 0},
        {"zerocopy=off", 0, "", true, true, false, false, false, 0},
        {";;Wb=rgb;;", 0, "", true, true, false, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params ? c.params : "(null)");
        Implcfg cfg("Model", c.params);
        EXPECT_EQ(cfg.kind, c.kind);
        EXPECT_EQ(cfg.path, c.path);
        EXPECT_EQ(cfg.temptint, c.temptint);
        EXPECT_EQ(cfg.aeEnable, c.aeEnable);
        EXPECT_EQ(cfg.god, c.god);
        EXPECT_EQ(cfg.disableAf, c.disableAf);
        EXPECT_EQ(cfg.zerocopy, c.zerocopy);
        EXPECT_EQ(cfg.cpulatency, c.cpulatency);
        EXPECT_STREQ(cfg.modelName, "Model");
    }
}

TEST(ImplcfgParameters, StoreKindDecidesWhetherThereIsATree) {
    test::TempDir dir;
    const std::string json = "json=" + dir.File("missing.json");
    struct Case {
        std::string params;
        bool tree;
    } cases[] = {
        {"", false},         {"eeprom", true},
        {"ini=", false},  // empty path: setters work, nothing is kept
        {json, true},     // missing file: an empty tree the first write fills
        {"registry", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        Implcfg cfg("M", c.params.c_str());
        EXPECT_EQ(cfg.hasTree(), c.tree);
    }
}

TEST(ImplcfgParameters, IgnoreStoredSettingsFlagMakesNoTree) {
    const uint32_t saved = PrivateFlags();
    PutPrivateFlags(kFlagIgnoreStoredSettings, 0);
    Implcfg cfg("M", "eeprom=0");
    // The flag word is global to the process, so it is put back before the checks run and other
    // tests see the old value. The store has already made its decision in the constructor: the
    // kind is still parsed as 'e', but no tree is built.
    g_privateFlags = saved;
    EXPECT_EQ(cfg.kind, 'e');
    EXPECT_FALSE(cfg.hasTree());
}

TEST(ImplcfgParameters, ParseLinesAreLogged) {
    // The capture must be alive before the constructor runs, since the parse lines are written
    // from there.
    test::LogCapture log;
    Implcfg cfg("M", "wb=rgb;zerocopy=0;cpulatency=3;eeprom=16");
    EXPECT_TRUE(log.Has("parse: temptint = false\n"));
    EXPECT_TRUE(log.Has("parse: zerocopy = false\n"));
    EXPECT_TRUE(log.Has("parse: cpulatency = 3\n"));
    EXPECT_TRUE(log.Has("parse: e, 16\n"));
    EXPECT_TRUE(log.Has("Implcfg: e, 16\n"));
}

// An option of 1 turns the switch on even in raw mode, and -1 turns it off even outside it. With 0
// the result is the opposite of rawMode, and 7 in raw mode gives the same answer as 0 does.
TEST(ImplcfgSwitch, IspOptionWinsOverRawMode) {
    Implcfg cfg("M", nullptr);
    struct Case {
        int32_t isp;
        bool raw, expected;
    } cases[] = {
        {1, true, true}, {-1, false, false}, {0, false, true}, {0, true, false}, {7, true, false}};
    for (const Case& c : cases) {
        // One object serves all rows, which works because getSwitch looks at both fields on each
        // call and keeps no earlier answer.
        cfg.ispSwitch = c.isp;
        cfg.rawMode = c.raw;
        EXPECT_EQ(cfg.getSwitch(), c.expected) << c.isp << " " << c.raw;
    }
}

TEST(ImplcfgTypedReads, ClampDefaultAndCompleteNumbers) {
    Implcfg cfg("M", "eeprom");
    cfg.putText("U8", "300");
    cfg.putText("I32", "-5");
    cfg.putText("Big", "200");
    cfg.putText("Junk", "12abc");
    cfg.putText("Spaced", " 42 ");
    cfg.putText("Minus", "-1");
    cfg.putText("Empty", "");
    // Parsing for the target type comes before the clamp: 300 does not fit in uint8_t, so the
    // default 7 comes back and not the upper limit 255.
    EXPECT_EQ(cfg.getInt<uint8_t>("U8", 7, 0, 255), 7);  // not an 8-bit number
    EXPECT_EQ(cfg.getInt<int32_t>("I32", 0, -150, 150), -5);
    EXPECT_EQ(cfg.getInt<int32_t>("Big", 100, 20, 180), 180);
    // A number that parses but lies outside the limits moves to the nearer one: -5 becomes 20
    // here, as 200 became 180 above. The default of 100 plays no part.
    EXPECT_EQ(cfg.getInt<int32_t>("I32", 100, 20, 180), 20);
    EXPECT_EQ(cfg.getInt<int32_t>("Junk", 9, 0, 100), 9);
    EXPECT_EQ(cfg.getInt<int32_t>("Empty", 9, 0, 100), 9);
    EXPECT_EQ(cfg.getInt<int32_t>("Absent", 9, 0, 100), 9);
    EXPECT_EQ(cfg.getInt<uint16_t>("Spaced", 0, 0, 100), 42);
    // Unsigned reads compare unsigned: -1 wraps and clamps to the top.
    EXPECT_EQ(cfg.getInt<uint32_t>("Minus", 0, 0, 1000), 1000u);
    // The same text takes another path for this width: "-1" is refused as a uint8_t, so the
    // default 3 is returned where the 32-bit read wrapped and clamped.
    EXPECT_EQ(cfg.getInt<uint8_t>("Minus", 3, 0, 255), 3);
    EXPECT_EQ(cfg.getIntOr("I32", 1), -5);
    EXPECT_EQ(cfg.getIntOr("Junk", 1), 1);
    // The default is returned as given, not clamped.
    EXPECT_EQ(cfg.getInt<int32_t>("Absent", 500, 0, 100), 500);
}

// Without a tree, a write is dropped silently and a read falls back to its default, so callers
// need no check of their own before using the store.
TEST(ImplcfgTypedReads, NoTreeReadsDefaultsAndIgnoresWrites) {
    Implcfg cfg("M", "ini=");
    cfg.putInt<int32_t>("Gamma", 50);
    EXPECT_EQ(cfg.getInt<int32_t>("Gamma", 100, 20, 180), 100);
    EXPECT_FALSE(cfg.getText("Gamma"));
}

TEST(ImplcfgWrites, DecimalTextReplacedInPlace) {
    Implcfg cfg("M", "eeprom");
    cfg.putInt<uint8_t>("A", 200);
    cfg.putInt<int16_t>("B", -300);
    cfg.putInt<uint32_t>("C", 4294967295u);
    // The smallest int32_t is spelled as a subtraction because 2147483648 does not fit in an int,
    // and the minus sign would only be applied afterwards.
    cfg.putInt<int32_t>("D", -2147483647 - 1);
    cfg.putInt<uint16_t>("E", 65535);
    // The second write to A must replace the 200, not add another entry with the same key.
    cfg.putInt<uint8_t>("A", 1);
    EXPECT_EQ(*cfg.getText("A"), "1");
    EXPECT_EQ(*cfg.getText("B"), "-300");
    EXPECT_EQ(*cfg.getText("C"), "4294967295");
    EXPECT_EQ(*cfg.getText("D"), "-2147483648");
    EXPECT_EQ(*cfg.getText("E"), "65535");
}

TEST(ImplcfgWrites, LocaleNeverChangesTheText) {
    // A host that installs a locale with digit grouping must not get "10.000".
    struct Grouping : std::numpunct<char> {
        char do_thousands_sep() const override { return '.'; }
        // The string holds the byte value 3, meaning groups of three digits, and not the character
        // '3'.
        std::string do_grouping() const override { return "\3"; }
    };
    // The new locale takes ownership of the facet, so nothing here deletes it. Both the write and
    // the read below run under this locale, which tests formatting and parsing alike.
    const std::locale saved =
        std::locale::global(std::locale(std::locale::classic(), new Grouping));
    Implcfg cfg("M", "eeprom");
    cfg.putInt<uint32_t>("ExposureTime", 10000);
    const auto read = cfg.getInt<uint32_t>("ExposureTime", 0, 0, 100000);
    // The global locale is restored before the expectations, so neither their messages nor later
    // tests run with digit grouping.
    std::locale::global(saved);
    EXPECT_EQ(*cfg.getText("ExposureTime"), "10000");
    EXPECT_EQ(read, 10000u);
}

TEST(ImplcfgWrites, HostAndPipelineThreadsDoNotLoseWrites) {
    Implcfg cfg("M", "eeprom");
    // The lambda holds cfg by reference, so both threads must be joined before cfg goes out of
    // scope. The prefixes keep the key sets apart: what is tested is concurrent use of one tree,
    // not two writers of one key.
    auto writer = [&cfg](const char* prefix) {
        for (int i = 0; i < 200; ++i) {
            const std::string key = prefix + std::to_string(i);
            cfg.putInt<int32_t>(key.c_str(), i);
            // The result is ignored; the read is there so that lookups overlap with the other
            // thread's insertions.
            cfg.getInt<int32_t>(key.c_str(), 0, 0, 1000);
        }
    };
    std::thread host(writer, "Host");
    std::thread pipeline(writer, "Pipe");
    host.join();
    pipeline.join();
    for (int i = 0; i < 200; ++i) {
        // The default of -1 lies outside the written values 0 to 199, so a lost key cannot pass
        // for a stored one.
        EXPECT_EQ(cfg.getIntOr(("Host" + std::to_string(i)).c_str(), -1), i);
        EXPECT_EQ(cfg.getIntOr(("Pipe" + std::to_string(i)).c_str(), -1), i);
    }
}

TEST(IntegerText, ParsesLikeAClassicStream) {
    EXPECT_EQ(ParseIntegerText<int32_t>("-2147483648"), -2147483647 - 1);
    EXPECT_FALSE(ParseIntegerText<int32_t>("2147483648"));
    EXPECT_FALSE(ParseIntegerText<int32_t>("-2147483649"));
    EXPECT_EQ(ParseIntegerText<int32_t>("+12"), 12);
    EXPECT_EQ(ParseIntegerText<uint32_t>("-1"), 4294967295u);
    // A minus sign on an unsigned type wraps modulo 2^32: 4294967296 - 4294967295 = 1. A magnitude
    // beyond the type is refused instead, as the next line shows.
    EXPECT_EQ(ParseIntegerText<uint32_t>("-4294967295"), 1u);
    EXPECT_FALSE(ParseIntegerText<uint32_t>("4294967296"));
    EXPECT_EQ(ParseIntegerText<uint16_t>("-1"), 65535);
    EXPECT_FALSE(ParseIntegerText<uint16_t>("65536"));
    EXPECT_EQ(ParseIntegerText<uint8_t>("255"), 255);
    EXPECT_FALSE(ParseIntegerText<uint8_t>("256"));
    // The 8-bit type differs from uint16_t above: a negative number is refused here and does not
    // wrap to 255.
    EXPECT_FALSE(ParseIntegerText<uint8_t>("-1"));
    EXPECT_EQ(ParseIntegerText<int16_t>("-32768"), -32768);
    EXPECT_FALSE(ParseIntegerText<int16_t>("32768"));
    for (const char* bad : {"", " ", "-", "+", "1 2", "0x10", "1.5", "12a", "--1"}) {
        EXPECT_FALSE(ParseIntegerText<int32_t>(bad)) << bad;
        EXPECT_FALSE(ParseIntegerText<uint32_t>(bad)) << bad;
    }
    // Overflow is judged by value and not by the number of digits, so a long run of leading zeros
    // is harmless.
    EXPECT_EQ(ParseIntegerText<uint32_t>("00000000000000000000042"), 42u);
}

// ---- File stores read at construction ----

class ImplcfgFileStore : public ::testing::Test {
  protected:
    std::string Params(const char* kind, const std::string& name) {
        return std::string(kind) + "=" + dir_.File(name);
    }
    // A fresh fixture object is built for each test, so files of the same name in two tests do not
    // meet.
    test::TempDir dir_;
};

TEST_F(ImplcfgFileStore, ReadsIniAndJsonFiles) {
    test::WriteWholeFile(dir_.File("a.ini"), "Gamma=120\nHue=-5\n");
    test::WriteWholeFile(dir_.File("a.json"), "{\"Gamma\": \"90\", \"Hue\": 7}");
    Implcfg ini("M", Params("ini", "a.ini").c_str());
    Implcfg json("M", Params("json", "a.json").c_str());
    EXPECT_EQ(ini.getInt<int32_t>("Gamma", 100, 20, 180), 120);
    EXPECT_EQ(ini.getInt<int32_t>("Hue", 0, -180, 180), -5);
    EXPECT_EQ(json.getInt<int32_t>("Gamma", 100, 20, 180), 90);
    EXPECT_EQ(json.getInt<int32_t>("Hue", 0, -180, 180), 7);  // JSON numbers become text too
}

TEST_F(ImplcfgFileStore, MalformedFilesGiveAnEmptyTreeAndALogLine) {
    struct Case {
        const char* kind;
        const char* name;
        // This is a std::string and not a char pointer because garbage.json starts with a zero
        // byte, which would end a C string; its row passes the length 4 explicitly.
        std::string content;
    } cases[] = {
        {"ini", "noequals.ini", "Gamma=120\nthis line has no equals sign\n"},
        {"ini", "dupe.ini", "Gamma=1\nGamma=2\n"},
        {"json", "cut.json", "{\"Gamma\": \"90\", \"Hue\""},
        {"json", "garbage.json", std::string("\x00\xff\xfe{", 4)},
        {"json", "array.json", "[1, 2, 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::WriteWholeFile(dir_.File(c.name), c.content);
        test::LogCapture log;
        Implcfg cfg("M", Params(c.kind, c.name).c_str());
        EXPECT_TRUE(cfg.hasTree());
        // Nothing read before the error is kept: noequals.ini has a good Gamma=120 ahead of its
        // bad line, yet the read gives the default 100.
        EXPECT_EQ(cfg.getInt<int32_t>("Gamma", 100, 20, 180), 100);
        EXPECT_TRUE(log.Has("Implcfg: ex = ")) << log.Text();
        // The log line names the store by the first letter of its kind, 'i' or 'j', followed by
        // the path.
        EXPECT_TRUE(log.Has(std::string(", ") + c.kind[0] + ", " + dir_.File(c.name) + "\n"));
    }
}

TEST_F(ImplcfgFileStore, NonFilesAndHostileJsonAreRefusedQuickly) {
    // Opening a FIFO for reading normally blocks until a writer appears, and /dev/zero has no end,
    // so a loader that simply opened and read these paths would hang the test.
    ASSERT_EQ(mkfifo(dir_.File("fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(dir_.File("dir.ini"));
    // The brackets balance, so this is well-formed JSON; its depth of 200000 is what sets it
    // apart, enough to exhaust the stack of a parser that recurses per level.
    test::WriteWholeFile(dir_.File("deep.json"),
                         std::string(200000, '[') + std::string(200000, ']'));
    test::WriteWholeFile(dir_.File("deepstring.json"),
                         "{\"Gamma\": \"" + std::string(500, '[') + "\"}");
    const std::string params[] = {"ini=/dev/zero", "json=/dev/zero", "ini=" + dir_.File("fifo"),
                                  "ini=" + dir_.File("dir.ini"), "json=" + dir_.File("deep.json")};
    for (const std::string& p : params) {
        SCOPED_TRACE(p);
        test::LogCapture log;
        Implcfg cfg("M", p.c_str());
        EXPECT_TRUE(cfg.hasTree());
        EXPECT_TRUE(log.Has("Implcfg: ex = ")) << log.Text();
        // What is there is not ours to replace at stop.
        cfg.putInt<int32_t>("Gamma", 1);
        EXPECT_EQ(cfg.dumpAtStop(nullptr), S_FALSE);
    }
    // Brackets inside a string are no nesting.
    Implcfg cfg("M", ("json=" + dir_.File("deepstring.json")).c_str());
    EXPECT_EQ(cfg.getText("Gamma")->size(), 500u);
}

TEST_F(ImplcfgFileStore, MissingOrBlankJsonFileIsFilledByTheFirstWrite) {
    test::WriteWholeFile(dir_.File("blank.json"), " \n");
    for (const char* name : {"new.json", "blank.json"}) {
        SCOPED_TRACE(name);
        Implcfg cfg("M", Params("json", name).c_str());
        EXPECT_EQ(cfg.getInt<int32_t>("Gamma", 100, 20, 180), 100);
        cfg.putInt<int32_t>("Gamma", 80);
        // Unlike a malformed file, a missing or blank one holds nothing to lose, so the dump at
        // stop may write it and returns S_OK.
        EXPECT_EQ(cfg.dumpAtStop(nullptr), S_OK);
        EXPECT_NE(test::ReadWholeFile(dir_.File(name)).find("\"Gamma\": \"80\""),
                  std::string::npos);
    }
}

TEST_F(ImplcfgFileStore, UnreadableFileIsNotReplacedAtStopButIsOnRequest) {
    // A hand-edited file with one bad line still holds the user's settings.
    const std::string broken = "Gamma=120\nContrast 5\n";
    test::WriteWholeFile(dir_.File("user.ini"), broken);
    Implcfg cfg("M", Params("ini", "user.ini").c_str());
    cfg.putInt<int32_t>("Gamma", 90);
    EXPECT_EQ(cfg.dumpAtStop(nullptr), S_FALSE);
    EXPECT_EQ(test::ReadWholeFile(dir_.File("user.ini")), broken);
    // The two calls differ on purpose: dumpAtStop holds back after a failed load and returns
    // S_FALSE, while dump is an explicit request and overwrites the file.
    EXPECT_EQ(cfg.dump(nullptr), S_OK);
    // The Contrast line is gone as well, because the failed load left the tree empty and the file
    // is rewritten from the tree alone.
    EXPECT_EQ(test::ReadWholeFile(dir_.File("user.ini")), "Gamma=90\n");
    // Once written, the store is ours again.
    cfg.putInt<int32_t>("Gamma", 91);
    EXPECT_EQ(cfg.dumpAtStop(nullptr), S_OK);
    EXPECT_EQ(test::ReadWholeFile(dir_.File("user.ini")), "Gamma=91\n");
}

}  // namespace
}  // namespace vandrel
