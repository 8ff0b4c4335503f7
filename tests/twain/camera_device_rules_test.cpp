// The camera device's rules: the open text, the format panel kind, which
// panels apply to a camera (and what is stored), the panels of the last
// camera, the event table, and the frame copy with its row flip and red/blue
// exchange.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <numeric>

#include "sim/win/fake_journal.h"
#include "sim/win/fake_registry.h"
#include "twain/device/camera_event_reaction.h"
#include "twain/device/format_panel_kind.h"
#include "twain/device/frame_copy.h"
#include "twain/device/image_rows.h"
#include "twain/device/open_text.h"
#include "twain/device/panel_visibility.h"
#include "twain/panels/panel_catalogue.h"
#include "twain/panels/panel_messages.h"

namespace vandrel::twain {
namespace {

// The 64-bit one is needed because the tests use bits up to 56, beyond the width of an int.
constexpr uint64_t Bit(int n) {
    return uint64_t{1} << n;
}

TEST(CameraDevice, OpenTextMarksRgbWhiteBalance) {
    EXPECT_EQ(CameraOpenText(true, VWTEXT("tp-usb-1")), VWTEXT("@tp-usb-1;registry="));
    EXPECT_EQ(CameraOpenText(false, VWTEXT("tp-usb-1")), VWTEXT("tp-usb-1;registry="));
}

// The rows fix an order of precedence. Bit 33 beats bit 32, and both beat the format table.
// Several formats give the list; a single one gives the three-format panel only when it is an HDR
// format, bit 31 is set and two raw formats are flagged. With an empty table the flagged formats
// decide: one gives no panel, two raw ones the bit depth panel, and two that are not raw, or
// three, the list.
TEST(CameraDevice, FormatPanelKindFollowsFlagsAndFormats) {
    struct Row {
        const char* what;
        uint64_t flags;
        std::vector<int32_t> formats;
        FormatFlagFacts facts;
        FormatPanelKind kind;
    } rows[] = {
        {"bit 33 wins", Bit(33) | Bit(32), {1, 2}, {}, kBitDepthPanel},
        {"bit 32: none", Bit(32), {1, 2}, {}, kNoFormatPanel},
        {"several formats", 0, {1, 2}, {}, kFormatListPanel},
        {"one HDR format, bit 31, two raw", Bit(31), {15}, {2, true}, kThreeFormatPanel},
        {"one HDR format without bit 31", 0, {15}, {2, true}, kFormatListPanel},
        {"one plain format", Bit(31), {3}, {2, true}, kFormatListPanel},
        {"one HDR format, flagged not raw", Bit(31), {18}, {2, false}, kFormatListPanel},
        {"no table, one flagged", 0, {}, {1, true}, kNoFormatPanel},
        {"no table, two raw flagged", 0, {}, {2, true}, kBitDepthPanel},
        {"no table, two flagged not raw", 0, {}, {2, false}, kFormatListPanel},
        {"no table, three flagged", 0, {}, {3, true}, kFormatListPanel},
    };
    for (const Row& row : rows)
        EXPECT_EQ(FormatPanelKindOf(row.flags, row.formats, row.facts), row.kind) << row.what;
}

// Runs the panel choices against a fake registry. GoogleTest builds a new fixture object for each
// test, so values stored by one test are not seen by the next.
class PanelSets : public ::testing::Test {
  protected:
    // Only the key is filled in. Visibility starts at PanelEntry's default, which a panel outside
    // the choices keeps; the camera and global panels are checked for that below.
    std::vector<PanelEntry> Catalogue() {
        std::vector<PanelEntry> entries;
        for (const PanelDescription& d : kPanelCatalogue) {
            PanelEntry entry;
            entry.key = d.key;
            entries.push_back(std::move(entry));
        }
        return entries;
    }
    // Keyed by a string made from the key, so lookups compare the text and not the pointer.
    std::map<win::WideString, bool> Visible(const std::vector<PanelEntry>& entries) {
        std::map<win::WideString, bool> visible;
        for (const PanelEntry& e : entries) visible[e.key] = e.visible;
        return visible;
    }
    // Three answers: nullopt when nothing was stored, otherwise shown or hidden. "Not stored" and
    // "stored as hidden" are different results in these tests.
    std::optional<bool> Stored(const win::WCHAR* name) {
        const auto v = registry.Get(win::RegRoot::kCurrentUser, kKey, name);
        return v ? std::optional<bool>(v->data.at(0) != 0) : std::nullopt;
    }

    const win::WideString kKey = VWTEXT("Software\\Vandrel\\twain");
    // Must stay above `registry`: members are initialised in order of declaration, and the
    // registry is built from the journal.
    winsim::FakeJournal journal;
    winsim::FakeRegistry registry{journal};
};

TEST_F(PanelSets, BitDepthCameraStoresItsChoices) {
    auto entries = Catalogue();
    CameraPanelFacts facts;
    facts.modelFlags = Bit(33) | Bit(38) | Bit(4) | Bit(35) | Bit(26);
    facts.modelLimit = true;
    // Bit 33 alone settles the kind as the bit depth panel, so the empty format table and default
    // facts do not matter here.
    facts.formatKind = FormatPanelKindOf(facts.modelFlags, {}, {});
    std::vector<const win::WCHAR*> hidden;
    // The callback collects the panels that are being hidden; the counts at the end of the test
    // expect the format panel in it once and the bit depth panel not at all.
    ApplyPanelChoices(entries, PanelsForCamera(facts), registry,
                      [&](PanelEntry& e) { hidden.push_back(e.key); });
    auto visible = Visible(entries);
    EXPECT_TRUE(visible[kKeyBitDepth]);
    EXPECT_FALSE(visible[kKeyFormat]);
    EXPECT_FALSE(visible[kKeyFormat3]);
    // Of the three format panels the one shown is stored as true and the other two as false; a
    // hidden panel of this group is written, not left out.
    EXPECT_EQ(Stored(kKeyBitDepth), true);
    EXPECT_EQ(Stored(kKeyFormat), false);
    EXPECT_EQ(Stored(kKeyFormat3), false);
    // Precise frame rate (bit 38): shown, never stored; the speed panel stored hidden.
    EXPECT_TRUE(visible[kKeyPrecise]);
    EXPECT_EQ(Stored(kKeyPrecise), std::nullopt);
    // The precise panel leaves no value of its own, so the hidden speed panel is the trace from
    // which a later start can tell that the precise one was in use.
    EXPECT_EQ(Stored(kKeySpeed), false);
    // Monochrome (bit 4): no mode and no white-balance panel; those are not stored.
    EXPECT_FALSE(visible[kKeyMode]);
    EXPECT_FALSE(visible[kKeyWbRgb]);
    EXPECT_FALSE(visible[kKeyTempTint]);
    EXPECT_EQ(Stored(kKeyWbRgb), std::nullopt);
    // Conversion gain with HDR (bit 35) wins over the plain one (bit 26).
    EXPECT_TRUE(visible[kKeyCgHdr]);
    EXPECT_FALSE(visible[kKeyCg]);
    EXPECT_EQ(Stored(kKeyCg), false);
    EXPECT_EQ(Stored(kKeyCgHml), false);
    EXPECT_TRUE(visible[kKeyCamera]) << "panels outside the table stay";
    EXPECT_TRUE(visible[kKeyGlobal]);
    // This compares pointers, not text, so it relies on the catalogue and the test using the same
    // key constant.
    EXPECT_EQ(std::count(hidden.begin(), hidden.end(), kKeyFormat), 1);
    EXPECT_EQ(std::count(hidden.begin(), hidden.end(), kKeyBitDepth), 0);
}

// The facts are given by position: model flags, model limit, denoise, HDR option, RGB mode. Those
// left out keep their defaults. For conversion gain the order is bit 56, then 35, then 26, and
// only the winner's panel is shown.
TEST_F(PanelSets, ColourCameraPanelsFollowItsAbilities) {
    struct Row {
        const char* what;
        CameraPanelFacts facts;
        const win::WCHAR* key;
        bool visible;
    } rows[] = {
        {"no model limit: GH exposure", {0, false}, kKeyExposureGh, true},
        {"no model limit: plain exposure hidden", {0, false}, kKeyExposure, false},
        {"cooler on", {Bit(16)}, kKeyCool, true},
        {"cooler target", {Bit(17)}, kKeyCool, true},
        {"no cooler", {0}, kKeyCool, false},
        {"heater", {Bit(39)}, kKeyHeat, true},
        {"bin and skip", {Bit(5)}, kKeySample, true},
        {"high-medium-low gain over all", {Bit(56) | Bit(35) | Bit(26)}, kKeyCgHml, true},
        {"high-medium-low hides HDR gain", {Bit(56) | Bit(35)}, kKeyCgHdr, false},
        {"denoise answers", {0, false, true}, kKeyNr, true},
        {"HDR option answers", {0, false, false, true}, kKeyHdr, true},
        {"RGB mode", {0, false, false, false, true}, kKeyWbRgb, true},
        {"RGB mode hides temperature", {0, false, false, false, true}, kKeyTempTint, false},
        {"temperature mode", {0}, kKeyTempTint, true},
        {"colour: mode panel", {0}, kKeyMode, true},
    };
    for (const Row& row : rows) {
        // A fresh catalogue for each row keeps visibility set by an earlier row from leaking in.
        // The registry is shared by the rows, but the choices here come from the facts.
        auto entries = Catalogue();
        ApplyPanelChoices(entries, PanelsForCamera(row.facts), registry, nullptr);
        EXPECT_EQ(Visible(entries)[row.key], row.visible) << row.what;
    }
}

TEST_F(PanelSets, FirstUseShowsTheDefaultSetUntilACameraOpens) {
    auto entries = Catalogue();
    // The registry is still empty, so these are the built-in choices. The second argument picks
    // the white-balance panel: false shows temperature and tint, true the RGB gains, as the second
    // half shows.
    ApplyPanelChoices(entries, PanelsOfLastCamera(registry, false), registry, nullptr);
    auto visible = Visible(entries);
    for (const win::WCHAR* key :
         {kKeyExposure, kKeyMode, kKeyTempTint, kKeyBitDepth, kKeySpeed, kKeyCool, kKeyHeat,
          kKeyCgHml, kKeySample, kKeyNr, kKeyDynamicDefect, kKeyHdr, kKeyFormat, kKeyFormat3})
        EXPECT_TRUE(visible[key]) << win::WideString(key).size();
    // Each of these is the alternative to a panel shown above, such as the GH exposure to the
    // plain one, so the pair must not appear together.
    for (const win::WCHAR* key : {kKeyExposureGh, kKeyPrecise, kKeyCgHdr, kKeyCg, kKeyWbRgb})
        EXPECT_FALSE(visible[key]) << win::WideString(key).size();
    // Nothing was stored before the call, so both values were written by it: the gain panel chosen
    // and one that lost.
    EXPECT_EQ(Stored(kKeyCgHml), true) << "the conversion-gain choice is written back";
    EXPECT_EQ(Stored(kKeyCg), false);

    // What a camera stored comes back: here a precise, GH-exposure camera.
    registry.PutDword(win::RegRoot::kCurrentUser, kKey, kKeyExposure, 0);
    // A stored 0 here makes the precise panel appear in its place, just as the 0 for plain
    // exposure brings up the GH one.
    registry.PutDword(win::RegRoot::kCurrentUser, kKey, kKeySpeed, 0);
    // The first half stored this panel as shown. It has to be cleared, along with the HDR one, for
    // the plain gain set below to be chosen.
    registry.PutDword(win::RegRoot::kCurrentUser, kKey, kKeyCgHml, 0);
    registry.PutDword(win::RegRoot::kCurrentUser, kKey, kKeyCgHdr, 0);
    registry.PutDword(win::RegRoot::kCurrentUser, kKey, kKeyCg, 1);
    // The entries are rebuilt so that what is checked next comes from the stored values and not
    // from the first half.
    entries = Catalogue();
    ApplyPanelChoices(entries, PanelsOfLastCamera(registry, true), registry, nullptr);
    visible = Visible(entries);
    EXPECT_TRUE(visible[kKeyExposureGh]);
    EXPECT_TRUE(visible[kKeyPrecise]);
    EXPECT_TRUE(visible[kKeyCg]);
    EXPECT_TRUE(visible[kKeyWbRgb]);
    EXPECT_FALSE(visible[kKeyTempTint]);
}

// A null `lost` means the camera is still there. Events 2 and 6 share one panel code, 4 is the one
// that announces an image, and 5 and 0x83 cause nothing. Of the codes from 0x80 on, 0x81 has a
// text of its own.
TEST(CameraDevice, EventsBecomePanelCodesOrALostCamera) {
    struct Row {
        uint32_t event;
        std::optional<int> code;
        bool image;
        const char* lost;
    } rows[] = {
        {1, kCodeExposureEvent, false, nullptr},
        {2, kCodeWhiteBalanceEvent, false, nullptr},
        {6, kCodeWhiteBalanceEvent, false, nullptr},
        {4, std::nullopt, true, nullptr},
        {5, std::nullopt, false, nullptr},
        {9, kCodeFlatFieldEvent, false, nullptr},
        {10, kCodeDarkFieldEvent, false, nullptr},
        {12, kCodeLevelRangeEvent, false, nullptr},
        {15, kCodeFixedPatternEvent, false, nullptr},
        {0x80, std::nullopt, false, "Failed to preview."},
        {0x81, std::nullopt, false, "The camera was pulled out."},
        {0x82, std::nullopt, false, "Failed to preview."},
        {0x85, std::nullopt, false, "Failed to preview."},
        {0x83, std::nullopt, false, nullptr},
    };
    for (const Row& row : rows) {
        const CameraEventReaction r = ReactionToCameraEvent(row.event);
        EXPECT_EQ(r.panelCode, row.code) << row.event;
        EXPECT_EQ(r.newImage, row.image) << row.event;
        EXPECT_EQ(r.cameraLost, row.lost != nullptr) << row.event;
        // The text is compared just for a lost camera; for other events the test makes no demand
        // on it.
        if (row.lost) EXPECT_STREQ(r.lostText, row.lost) << row.event;
    }
}

// A frame of `width` x `height` whose every byte tells its place.
std::vector<uint8_t> Frame(uint32_t width, uint32_t height) {
    // Rows of 24-bit pixels are padded to a multiple of 4 bytes: for width 3, (72 + 31) / 32 = 3
    // words, or 12 bytes. Five rows make 60 bytes, so the values 0 to 59 are all distinct; above
    // 256 bytes they would repeat.
    std::vector<uint8_t> frame(((width * 24 + 31) / 32) * 4 * height);
    std::iota(frame.begin(), frame.end(), uint8_t{0});
    return frame;
}

TEST(CameraDevice, FrameCopyChecksAndTouchesTheRows) {
    const uint32_t width = 3, height = 5, stride = 12;  // 9 bytes of pixels, 3 of padding
    const auto frame = Frame(width, height);
    std::vector<uint8_t> out(frame.size());
    ImageRequest request;
    // The three copies write into the same buffer and each starts from the untouched `frame`, so
    // one result does not build on the one before.
    request.destination = out.data();
    request.capacity = static_cast<uint32_t>(out.size());

    ASSERT_TRUE(CopyFrame(frame.data(), width, height, request, {}));
    EXPECT_EQ(out, frame);

    ASSERT_TRUE(CopyFrame(frame.data(), width, height, request, {true, false}));
    // Whole strides are compared, so the padding must travel with its row. Row 0 holds source row
    // 4, and row 2 stays where it is.
    for (uint32_t row = 0; row < height; ++row)
        EXPECT_EQ(std::memcmp(&out[row * stride], &frame[(height - 1 - row) * stride], stride), 0)
            << "row " << row << " (the middle row of an odd height stays)";

    ASSERT_TRUE(CopyFrame(frame.data(), width, height, request, {false, true}));
    // Red and blue are the outer bytes of a pixel, so bytes 0 and 2 change places and 1 stays.
    // Byte 6 checks the last pixel of the row, and byte 9 is the first of the padding.
    EXPECT_EQ(out[0], frame[2]);
    EXPECT_EQ(out[2], frame[0]);
    EXPECT_EQ(out[1], frame[1]);
    EXPECT_EQ(out[6], frame[8]);
    EXPECT_EQ(out[9], frame[9]) << "padding untouched";

    // 59 bytes where 60 are needed. The capacity is put back afterwards so that the refusals below
    // are due to the missing frame or the zero size.
    request.capacity -= 1;
    EXPECT_FALSE(CopyFrame(frame.data(), width, height, request, {})) << "too small";
    request.capacity += 1;
    EXPECT_FALSE(CopyFrame(nullptr, width, height, request, {})) << "no frame";
    EXPECT_FALSE(CopyFrame(frame.data(), 0, height, request, {}));
    EXPECT_FALSE(CopyFrame(frame.data(), width, 0, request, {}));
}

TEST(CameraDevice, SomeHostsTakeRowsTheOtherWayUp) {
    const auto identity = [](const char* product, const char* maker) {
        // The structure starts zeroed and strncpy is given one byte less than the field, so a name
        // that is too long is cut and still ends in a NUL.
        TW_IDENTITY id{};
        std::strncpy(id.ProductName, product, sizeof id.ProductName - 1);
        std::strncpy(id.Manufacturer, maker, sizeof id.Manufacturer - 1);
        return id;
    };
    // One match is enough: in each of the three accepted cases the other field is just "x", so
    // product name and maker are tested independently.
    EXPECT_TRUE(HostWantsRowsFlipped(identity("Image-Pro Plus 7", "x")));
    EXPECT_TRUE(HostWantsRowsFlipped(identity("x", "Media Cybernetics")));
    EXPECT_TRUE(HostWantsRowsFlipped(identity("x", "Adobe Systems")));
    EXPECT_FALSE(HostWantsRowsFlipped(identity("Scan Tool", "Someone")));
}

}  // namespace
}  // namespace vandrel::twain
