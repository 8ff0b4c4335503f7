// The registry as the settings store of a camera, on the fake registry: the
// key each open parameter and deliverable chooses (and the sub-keys that are
// refused), typed reads that fall back to the registry and keep what they
// read, blobs, and the save that writes words and blobs by their whole keys.
#include "win/registry_settings.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/private_flags.h"
#include "settings/hex_blob.h"
#include "settings/implcfg.h"
#include "sim/win/fake_registry.h"
#include "tests/win/log_capture.h"
#include "tests/win/value_bytes.h"
#include "vandrelcam.h"
#include "win/utf16.h"

namespace vandrel::win {
namespace {

using winsim::FakeJournal;
using winsim::FakeRegistry;

// Runs Implcfg, the settings tree of a camera, against a fake registry installed as its store.
// Opening one parses the parameter text, which decides whether there is a registry key and which.
// A read looks in the tree first, then in the registry, and keeps a usable value in the tree as
// text; dump writes the tree back to the key. Tests seed the registry with Put, open, read or
// change settings, and look at the outcome with Stored. The installed store, the application name
// and the private flags are shared beyond one test, so TearDown resets them.
const WideString kKey = VWTEXT("Software\\Vandrel\\capi\\FirstCam");

using test::Bytes;
using test::Word;

class RegistrySettingsTest : public ::testing::Test {
  protected:
    void SetUp() override { Install(SettingsRoot::kCameraLibrary); }
    // Runs before the fixture's members are destroyed, so the store is uninstalled while registry_
    // still exists. The name and the flag are cleared too, or the next test would start with them.
    void TearDown() override {
        InstallRegistryStore(nullptr);
        DllAppName(nullptr);
        PutPrivateFlags(0, kFlagIgnoreStoredSettings);
    }
    void Install(SettingsRoot root) { InstallRegistrySettings(registry_, root); }
    // The bare "registry" at the end of the default text selects kKey. Each call gives a new tree,
    // so values from an earlier one are seen only if they were saved.
    std::unique_ptr<Implcfg> Open(const char* params = "wb=temptint;ae=true;registry") {
        return std::make_unique<Implcfg>("FirstCam", params);
    }
    void Put(const WideString& name, DWORD type, std::vector<BYTE> data) {
        registry_.Put(RegRoot::kCurrentUser, kKey, name, type, std::move(data));
    }
    // Looks into the fake itself and not the tree, so a setting shows up here only once it has
    // been saved.
    std::optional<winsim::RegValue> Stored(const WideString& name) const {
        return registry_.Get(RegRoot::kCurrentUser, kKey, name);
    }

    // Declared before registry_, which is constructed from it.
    FakeJournal journal_;
    FakeRegistry registry_{journal_};
};

// "registry" and "registry=" both give the default key, Software\Vandrel\word\camera. The
// application name replaces "capi" for the camera library, while the capture filter keeps "dshow"
// even with a name set. A sub-key given in the text is used whole, without the camera's name
// added.
TEST_F(RegistrySettingsTest, TheKeyOfEachParameterAndDeliverable) {
    // One character over the limit, the shortest sub-key refused for its length.
    const std::string tooLong(kSubKeyMaxChars + 1, 'k');
    struct Row {
        SettingsRoot root;
        const char* appName;
        std::string params;
        const char* key;  // created under HKEY_CURRENT_USER; null: no store
    } rows[] = {
        {SettingsRoot::kCameraLibrary, nullptr, "registry", "Software\\Vandrel\\capi\\FirstCam"},
        {SettingsRoot::kCameraLibrary, nullptr,
         "wb=rgb;registry=", "Software\\Vandrel\\capi\\FirstCam"},
        {SettingsRoot::kCameraLibrary, "imaging", "registry",
         "Software\\Vandrel\\imaging\\FirstCam"},
        {SettingsRoot::kCaptureFilter, "imaging",
         "registry=", "Software\\Vandrel\\dshow\\FirstCam"},
        {SettingsRoot::kTwainSource, nullptr, "registry", "Software\\Vandrel\\twain\\FirstCam"},
        {SettingsRoot::kTwainSource, "imaging", "registry=Software\\Lab\\Bench 2",
         "Software\\Lab\\Bench 2"},
        // Refused sub-keys: no store, no tree.
        {SettingsRoot::kCameraLibrary, nullptr, "registry=\\Software\\Lab", nullptr},
        {SettingsRoot::kCameraLibrary, nullptr, "registry=Software\\Lab\\", nullptr},
        {SettingsRoot::kCameraLibrary, nullptr, "registry=Software\\\\Lab", nullptr},
        {SettingsRoot::kCameraLibrary, nullptr, "registry=Software\\La\tb", nullptr},
        {SettingsRoot::kCameraLibrary, nullptr,
         "registry=Software\\L\xc3\xa4"
         "b",
         nullptr},
        {SettingsRoot::kCameraLibrary, nullptr, "registry=" + tooLong, nullptr},
        // Another store, or none.
        {SettingsRoot::kCameraLibrary, nullptr, "wb=rgb;ae=false", nullptr},
        {SettingsRoot::kCameraLibrary, nullptr, "registry=a=b", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.params);
        // Root and name must be set before Open, which picks the key. The journal is cleared after
        // them so that it lists this row's keys alone.
        Install(row.root);
        DllAppName(row.appName);
        journal_.Clear();
        test::LogCapture log;
        const auto cfg = Open(row.params.c_str());
        const auto created = journal_.Matching("registry.create ");
        if (row.key) {
            EXPECT_EQ(cfg->kind, 'r');
            EXPECT_TRUE(cfg->hasTree());
            EXPECT_EQ(created,
                      std::vector<std::string>{std::string("registry.create HKCU\\") + row.key});
        } else {
            EXPECT_FALSE(cfg->hasTree());
            EXPECT_TRUE(created.empty());
        }
        // Kind 'r' without a tree means that the registry was asked for but its sub-key refused,
        // and that is logged. Rows that choose no registry store have nothing to log here.
        if (!row.key && cfg->kind == 'r') {
            EXPECT_TRUE(log.Has("Implcfg: bad registry key"));
        }
    }
    // An empty application name counts as none and falls back to the default word.
    EXPECT_EQ(ApplicationWord(SettingsRoot::kCameraLibrary, ""), "capi");
}

TEST_F(RegistrySettingsTest, NoStoreWhenStoredSettingsAreOffOrTheKeyCannotBeMade) {
    // The second argument is the mask of the flags to change, the first their new values; passing
    // 0 with the same mask below clears the flag again.
    PutPrivateFlags(kFlagIgnoreStoredSettings, kFlagIgnoreStoredSettings);
    Put(VWTEXT("AePercent"), kRegDword, Word(7));
    {
        const auto cfg = Open();
        EXPECT_FALSE(cfg->hasTree());
        // The stored 7 is within the limits, so getting the default 3 shows that it was not looked
        // at.
        EXPECT_EQ(cfg->getInt<uint32_t>("AePercent", 3, 0, 100), 3u);
    }
    EXPECT_EQ(journal_.Count("registry."), 0u) << "the registry is not touched";
    PutPrivateFlags(0, kFlagIgnoreStoredSettings);

    // With the flag cleared again, the key itself now fails. The result is the same missing tree,
    // and dump has nothing to save and returns E_INVALIDARG.
    registry_.FailOpen(RegRoot::kCurrentUser, kKey, kErrorAccessDenied);
    const auto cfg = Open();
    EXPECT_FALSE(cfg->hasTree());
    EXPECT_EQ(cfg->dump(nullptr), E_INVALIDARG);
    EXPECT_EQ(registry_.OpenKeys(), 0u);
}

TEST_F(RegistrySettingsTest, TypedReadsFallBackToTheRegistryAndKeepWhatTheyRead) {
    // A stored DWORD is first narrowed to the type asked for, then clamped, and the clamped value
    // is what the tree keeps. 0x00012345 read as u16 is 0x2345 = 9029, clamped to 5000; 0xFFFF8000
    // read as i16 is -32768, clamped to -100. A wrong type or size counts as nothing stored, and a
    // default is returned unclamped and not kept.
    struct Row {
        const char* what;
        DWORD type;
        std::vector<BYTE> data;
        std::function<int64_t(const Implcfg&)> read;
        int64_t expected;
        const char* kept;  // the tree's text after the read; null: nothing kept
    } rows[] = {
        {"a negative i32 from its two's complement", kRegDword, Word(0xFFFFFF4Cu),
         [](const Implcfg& c) { return c.getInt<int32_t>("V", 0, -180, 180); }, -180, "-180"},
        {"u16 takes the low 16 bits, then clamps", kRegDword, Word(0x00012345u),
         [](const Implcfg& c) { return c.getInt<uint16_t>("V", 0, 0, 5000); }, 5000, "5000"},
        {"i16 of the low 16 bits clamps up", kRegDword, Word(0xFFFF8000u),
         [](const Implcfg& c) { return c.getInt<int16_t>("V", 0, -100, 100); }, -100, "-100"},
        {"u8 takes the low 8 bits", kRegDword, Word(0x1FFu),
         [](const Implcfg& c) { return c.getInt<uint8_t>("V", 1, 0, 255); }, 255, "255"},
        {"an unclamped read keeps the raw value", kRegDword, Word(6000),
         [](const Implcfg& c) { return *c.findInt<uint16_t>("V"); }, 6000, "6000"},
        {"REG_SZ under a numeric key", kRegSz, Bytes({'7', 0, 0, 0}),
         [](const Implcfg& c) { return c.getInt<uint32_t>("V", 9, 0, 100); }, 9, nullptr},
        {"REG_DWORD of 2 bytes", kRegDword, Bytes({7, 0}),
         [](const Implcfg& c) { return c.getInt<uint32_t>("V", 9, 0, 100); }, 9, nullptr},
        {"REG_BINARY of 4 bytes", kRegBinary, Word(7),
         [](const Implcfg& c) { return c.getInt<uint32_t>("V", 9, 0, 100); }, 9, nullptr},
        {"nothing stored: the default, even outside the limits",
         kRegNone,
         {},
         [](const Implcfg& c) { return c.getInt<int32_t>("V", 9999, 0, 100); },
         9999,
         nullptr},
        {"getIntOr is not clamped", kRegDword, Word(0xFFFFFFFFu),
         [](const Implcfg& c) { return c.getIntOr("V", 5); }, -1, "-1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.type != kRegNone) Put(VWTEXT("V"), row.type, row.data);
        const auto cfg = Open();
        EXPECT_EQ(row.read(*cfg), row.expected);
        const std::optional<std::string> kept = cfg->getText("V");
        EXPECT_EQ(kept.has_value(), row.kept != nullptr);
        if (kept && row.kept) {
            EXPECT_EQ(*kept, row.kept);
        }
        // Cleared so that the second read is counted alone: a kept value comes from the tree with
        // no query, and a value not kept costs one query again.
        journal_.Clear();
        row.read(*cfg);
        EXPECT_EQ(journal_.Count("registry.query"), row.kept ? 0u : 1u)
            << "a value kept is not read again";
        // Leaves V without type or data, so that the row that stores nothing does not see the
        // value of the row before it.
        registry_.Put(RegRoot::kCurrentUser, kKey, VWTEXT("V"), kRegNone, {});
    }
}

TEST_F(RegistrySettingsTest, TheTreeComesFirstUnlessItsTextIsNoNumber) {
    Put(VWTEXT("Gain"), kRegDword, Word(300));
    const auto cfg = Open();
    cfg->putInt<uint16_t>("Gain", 150);
    EXPECT_EQ(cfg->getInt<uint16_t>("Gain", 100, 100, 5000), 150);
    // Text that does not parse as a number does not block the read: the registry's 300 is returned
    // and replaces "lots" in the tree.
    cfg->putText("Gain", "lots");
    EXPECT_EQ(cfg->getInt<uint16_t>("Gain", 100, 100, 5000), 300) << "the registry is asked";
    EXPECT_EQ(cfg->getText("Gain"), "300");
}

TEST_F(RegistrySettingsTest, BlobsAreReadAsBinaryOnlyAndAFailedReadKeepsNothing) {
    Put(VWTEXT("pgt"), kRegBinary, Bytes({0x01, 0xAB, 0x00}));
    Put(VWTEXT("pgt@WBRGB"), kRegBinary, {});
    Put(VWTEXT("word"), kRegDword, Word(1));
    const auto cfg = Open();
    EXPECT_EQ(GetHexBlob(*cfg, "pgt"), (std::vector<uint8_t>{0x01, 0xAB, 0x00}));
    // A blob is kept as "x" followed by two lower-case hex digits a byte, so 01 AB 00 becomes
    // "x01ab00".
    EXPECT_EQ(cfg->getText("pgt"), "x01ab00");
    EXPECT_TRUE(GetHexBlob(*cfg, "pgt@WBRGB").empty());
    EXPECT_EQ(cfg->getText("pgt@WBRGB"), "x") << "an empty blob is kept as \"x\"";
    // GetHexBlob returns an empty vector both for an empty blob and for no blob; the text kept in
    // the tree is what tells them apart.
    EXPECT_TRUE(GetHexBlob(*cfg, "word").empty());
    EXPECT_FALSE(cfg->getText("word")) << "no blob: nothing kept";
    EXPECT_TRUE(GetHexBlob(*cfg, "missing").empty());
    EXPECT_FALSE(cfg->getText("missing"));
}

TEST_F(RegistrySettingsTest, AFailedBlobReadCannotEraseTheStoredBlobAtTheNextSave) {
    Put(VWTEXT("pgt"), kRegBinary, Bytes({1, 2, 3}));
    registry_.FailQuery(VWTEXT("pgt"), kErrorAccessDenied);
    const auto cfg = Open();
    EXPECT_TRUE(GetHexBlob(*cfg, "pgt").empty());
    // Had the failed read been kept as "x", the save below would write an empty blob over the
    // stored three bytes.
    EXPECT_FALSE(cfg->getText("pgt"));
    cfg->putInt<int32_t>("Hue", 5);
    EXPECT_EQ(cfg->dump(nullptr), S_OK);
    EXPECT_EQ(Stored(VWTEXT("pgt"))->data, Bytes({1, 2, 3})) << "the presets stay";
}

TEST_F(RegistrySettingsTest, ABlobThatGrowsBetweenSizeAndReadIsAskedForAgain) {
    Put(VWTEXT("pgt"), kRegBinary, Bytes({1, 2}));
    int queries = 0;
    // The hook runs before the query is answered. Query 1 reports 2 bytes; at query 2 the blob
    // grows to 5 and no longer fits; query 3 reports 5 and query 4 reads them.
    registry_.OnQuery([&](const WideString&) {
        if (++queries == 2) Put(VWTEXT("pgt"), kRegBinary, Bytes({1, 2, 3, 4, 5}));
    });
    const auto cfg = Open();
    EXPECT_EQ(GetHexBlob(*cfg, "pgt"), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(queries, 4) << "size, short read, size again, read";
    // The hook refers to the local `queries`, and registry_ outlives it.
    registry_.OnQuery(nullptr);
}

TEST_F(RegistrySettingsTest, TheSaveWritesWordsAndBlobsByTheirWholeKeysAndDeletesNothing) {
    // Never put into the tree, so its survival shows that the save leaves alone values it does not
    // know.
    Put(VWTEXT("Other"), kRegDword, Word(42));
    {
        const auto cfg = Open();
        cfg->putInt<int32_t>("Hue", -180);
        // Above the largest int32_t, 2147483647, so it has to be saved as an unsigned word.
        cfg->putInt<uint32_t>("AeMaxTime", 4000000000u);
        cfg->putText("Note", "not a number");
        // Blanks around a number are accepted and 12 is written, unlike the text of "Note".
        cfg->putText("Padded", " 12 ");
        PutHexBlob(*cfg, "pgt", "\x05\x06", 2);
        // No bytes make an empty blob, which is still saved, as a value of length zero.
        PutHexBlob(*cfg, "pgt@WBRGB", nullptr, 0);
        cfg->putInt<int32_t>("roi0.x", 8);  // a dotted key: a nested node of the tree
        EXPECT_EQ(cfg->dump(nullptr), S_OK);
    }
    // -180 is stored as its two's complement: 2^32 - 180 = 0xFFFFFF4C.
    EXPECT_EQ(Stored(VWTEXT("Hue"))->data, Word(0xFFFFFF4Cu));
    EXPECT_EQ(Stored(VWTEXT("Hue"))->type, kRegDword);
    EXPECT_EQ(Stored(VWTEXT("AeMaxTime"))->data, Word(4000000000u));
    EXPECT_EQ(Stored(VWTEXT("Padded"))->data, Word(12));
    EXPECT_FALSE(Stored(VWTEXT("Note"))) << "text that is no number is not written";
    EXPECT_EQ(Stored(VWTEXT("pgt"))->type, kRegBinary);
    EXPECT_EQ(Stored(VWTEXT("pgt"))->data, Bytes({5, 6}));
    EXPECT_EQ(Stored(VWTEXT("pgt@WBRGB"))->type, kRegBinary);
    EXPECT_TRUE(Stored(VWTEXT("pgt@WBRGB"))->data.empty()) << "a zero-length REG_BINARY";
    EXPECT_EQ(Stored(VWTEXT("roi0.x"))->data, Word(8)) << "named by its whole dotted key";
    EXPECT_EQ(Stored(VWTEXT("Other"))->data, Word(42)) << "nothing is deleted";

    // A new tree starts without the saved values, so these reads come from the registry and
    // complete the round trip.
    const auto again = Open();
    EXPECT_EQ(again->getInt<int32_t>("Hue", 0, -180, 180), -180);
    EXPECT_EQ(again->getIntOr("roi0.x", -1), 8);
    EXPECT_TRUE(GetHexBlob(*again, "pgt@WBRGB").empty());
    EXPECT_EQ(again->getText("pgt@WBRGB"), "x");
    // The key of `again` alone is open; the first tree closed its own at the end of its block.
    EXPECT_EQ(registry_.OpenKeys(), 1u);
}

TEST_F(RegistrySettingsTest, TheSaveReturnsTheFirstWriteFailureAndWritesTheRest) {
    registry_.FailSet(VWTEXT("B"), kErrorAccessDenied);
    registry_.FailSet(VWTEXT("C"), kErrorNotEnoughMemory);
    const auto cfg = Open();
    cfg->putInt<int32_t>("A", 1);
    cfg->putInt<int32_t>("B", 2);
    cfg->putInt<int32_t>("C", 3);
    cfg->putInt<int32_t>("D", 4);
    // B fails before C, so its error 5 is returned as 0x80070005 and C's is dropped. D comes after
    // both and is still written.
    EXPECT_EQ(static_cast<uint32_t>(cfg->dump(nullptr)), 0x80070005u);
    // Saving again meets the same failures and returns the same first error.
    EXPECT_EQ(static_cast<uint32_t>(cfg->dumpAtStop(nullptr)), 0x80070005u);
    EXPECT_TRUE(Stored(VWTEXT("A")));
    EXPECT_TRUE(Stored(VWTEXT("D")));
}

}  // namespace
}  // namespace vandrel::win
