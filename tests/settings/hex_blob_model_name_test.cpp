/*
 * Pins the text form of byte blobs in a settings tree and the grading of two model names by how
 * they differ. Blobs go through an Implcfg or are decoded from literals; names are compared as
 * stored against current, and the suffix strippers are also checked alone.
 */
#include <gtest/gtest.h>

#include "settings/hex_blob.h"
#include "settings/implcfg.h"
#include "settings/model_name.h"

namespace vandrel {
namespace {

TEST(HexBlob, StoredAsLowercaseHexAfterAnX) {
    Implcfg cfg("M", "eeprom");
    const uint8_t bytes[] = {0x01, 0xAB, 0x00};
    PutHexBlob(cfg, "pgt", bytes, sizeof bytes);
    EXPECT_EQ(*cfg.getText("pgt"), "x01ab00");
    EXPECT_EQ(GetHexBlob(cfg, "pgt"), (std::vector<uint8_t>{0x01, 0xAB, 0x00}));
    // A null pointer with length 5 and a real pointer with length 0 both store the bare marker, so
    // an empty blob still leaves a key behind.
    PutHexBlob(cfg, "none", nullptr, 5);
    PutHexBlob(cfg, "zero", bytes, 0);
    EXPECT_EQ(*cfg.getText("none"), "x");
    EXPECT_EQ(*cfg.getText("zero"), "x");
    Implcfg noTree("M", nullptr);
    PutHexBlob(noTree, "pgt", bytes, sizeof bytes);
    EXPECT_TRUE(GetHexBlob(noTree, "pgt").empty());
}

TEST(HexBlob, DecodingRules) {
    struct Case {
        const char* text;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"x01ab00", {0x01, 0xAB, 0x00}},
        {"x01AB", {0x01, 0xAB}},
        {"01ab", {0x01, 0xAB}},  // even length without the x: decoded whole
        {"x", {}},
        {"", {}},
        {"x01a", {}},  // even length with the x
        {"01a", {}},   // odd length without the x
        {"x0g", {}},   // not a hexadecimal digit
        {"zz", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeHexBlob(c.text), c.bytes) << c.text;
}

// Grades run from 0 for equal names through -8, where only @WBRGB differs, and -7, where a USB
// suffix differs, to -6 for different names. The fifth row differs in both suffixes and gives -7.
TEST(ModelName, ComparisonClasses) {
    struct Case {
        const char* stored;
        const char* current;
        int expected;
    } cases[] = {
        {"ZX1200C", "ZX1200C", 0},
        {"ZX1200C@WBRGB", "ZX1200C", -8},
        {"ZX1200C", "ZX1200C@WBRGB", -8},
        {"ZX1200C(USB3.0)", "ZX1200C", -7},
        {"ZX1200C(USB2.0)@WBRGB", "ZX1200C(USB3.0)", -7},
        {"ZX1200C", "ZX1200M", -6},
        {"@WBRGB", "", -6},  // a name equal to the suffix keeps it
        {"", "", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareModelName(c.stored, c.current), c.expected)
            << c.stored << " / " << c.current;
    }
    std::string text = "(USB2.0)";
    StripModelSuffix(text, "(USB2.0)");
    EXPECT_EQ(text, "(USB2.0)");
    EXPECT_EQ(StripUsbSuffixes("Cam(USB3.0)"), "Cam");
    EXPECT_EQ(StripUsbSuffixes("Cam(USB2.0)"), "Cam");
    EXPECT_EQ(StripUsbSuffixes("Cam(USB3.0)(USB2.0)"), "Cam");
    // The 2.0 suffix is tried first and 3.0 second, once each, so the inner 2.0 uncovered here
    // stays.
    EXPECT_EQ(StripUsbSuffixes("Cam(USB2.0)(USB3.0)"), "Cam(USB2.0)");
}

}  // namespace
}  // namespace vandrel
