// The update file: its size and digest checks, the header's lines and the
// model and hardware rules the engine applies.
#include <gtest/gtest.h>

#include <string>

#include "settings/firmware/update_file.h"
#include "support/temp_dir.h"
#include "support/update_files.h"

namespace vandrel {
namespace {

// A body whose header is `header`, with `imageBytes` bytes of images.
HRESULT Parse(const std::string& header, size_t imageBytes, UpdateHeader& out) {
    // Builds the body alone, without the digest in front, so the header rules are tested apart
    // from the file checks. The value of the image bytes does not matter; only their number limits
    // the offsets and lengths.
    const std::vector<uint8_t> body =
        test::MakeUpdateBody(header, std::vector<uint8_t>(imageBytes, 0xA5));
    return ParseUpdateHeader(body.data(), body.size(), out);
}

TEST(UpdateFile, SizeAndDigestAreCheckedBeforeAnythingElse) {
    test::TempDir dir;
    const std::string path = dir.File("update.bin");
    std::vector<uint8_t> bytes;

    // 16 bytes of digest and 1024 of header area make 1040, which leaves no byte for an image.
    // With one image byte, 1041 is the smallest file taken.
    test::WriteBytes(path, std::vector<uint8_t>(1040, 0));
    EXPECT_EQ(ReadUpdateFile(path, bytes), E_INVALIDARG) << "1040 bytes";
    std::vector<uint8_t> file = test::MakeUpdateFile("MODEL: A\nFIRMWARE: 1.0.0 0 1\n", {7});
    ASSERT_EQ(file.size(), 1041u);
    test::WriteBytes(path, file);
    ASSERT_EQ(ReadUpdateFile(path, bytes), S_OK);
    EXPECT_TRUE(UpdateDigestMatches(bytes));

    // Any byte after the digest changed: the digest no longer holds.
    for (size_t at : {16u, 500u, 1040u}) {
        // A fresh copy for each place, so that one byte alone is wrong: the first after the
        // digest, one in the header area and the last of the file.
        std::vector<uint8_t> damaged = file;
        damaged[at] ^= 0x40;
        EXPECT_FALSE(UpdateDigestMatches(damaged)) << "byte " << at;
    }
    file[3] ^= 1;
    EXPECT_FALSE(UpdateDigestMatches(file)) << "the digest itself";

    EXPECT_EQ(ReadUpdateFile(dir.File("missing"), bytes), E_INVALIDARG);
    EXPECT_EQ(ReadUpdateFile(dir.path(), bytes), E_INVALIDARG) << "a directory";
    // Reading this device to its end would never finish, so it has to be refused by its type
    // before its contents are read.
    EXPECT_EQ(ReadUpdateFile("/dev/zero", bytes), E_INVALIDARG) << "not a regular file";
}

TEST(UpdateFile, HeaderLines) {
    // Body of 1024 + 8192 bytes; FIRMWARE/FPGA images must end inside it.
    const struct {
        const char* name;
        // Lines end at the newline only. A carriage return stays in the last token, so the length
        // "1\r" is no decimal number and the line is refused.
        std::string header;
        // Offsets count from the first image byte, so 4096 + 4096 just ends at 8192, while 1 +
        // 8192 is one too far. 4294967295 + 2 would wrap to 1 in 32 bits and seem to fit, so the
        // sum must not be taken that way. A header without any image, even with two models, is
        // refused.
        bool accepted;
    } kCases[] = {
        {"model and firmware", "MODEL: A\nFIRMWARE: 1.2.3.4 0 4096\n", true},
        {"three-part firmware version", "MODEL: A\nFIRMWARE: 1.2.3 0 4096\n", true},
        {"model and FPGA only", "MODEL: A\nFPGA: 2.1 100 10\n", true},
        {"keys in any case, runs of separators", "model:\t A  B\nfirmware :1.0.0 0  8192\n", true},
        {"a line beginning with a separator is passed over", "MODEL: A\n junk\nFPGA: 1.0 0 1\n",
         true},
        {"other keys are passed over", "VENDOR: x\nMODEL: A\nDATE\nFPGA: 1.0 0 1\n", true},
        {"only a model", "MODEL: A\nMODEL: B\n", false},
        {"one line", "MODEL: A FIRMWARE", false},
        {"MODEL without a name", "MODEL\nFIRMWARE: 1.0.0 0 1\n", false},
        {"offset not decimal", "MODEL: A\nFIRMWARE: 1.2.3 0x10 4096\n", false},
        {"signed length", "MODEL: A\nFIRMWARE: 1.2.3 0 -1\n", false},
        {"number beyond 32 bits", "MODEL: A\nFIRMWARE: 1.2.3 0 4294967296\n", false},
        {"image one byte past the body", "MODEL: A\nFIRMWARE: 1.0.0 1 8192\n", false},
        {"image ending at the body's end", "MODEL: A\nFIRMWARE: 1.0.0 4096 4096\n", true},
        {"offset and length that wrap 32 bits", "MODEL: A\nFIRMWARE: 1.0.0 4294967295 2\n", false},
        {"five version parts", "MODEL: A\nFIRMWARE: 1.2.3.4.5 0 1\n", false},
        {"two-part firmware version", "MODEL: A\nFIRMWARE: 1.2 0 1\n", false},
        {"three-part FPGA version", "MODEL: A\nFPGA: 1.2.3 0 1\n", false},
        {"FIRMWARE with four tokens", "MODEL: A\nFIRMWARE: 1.0.0 0 1 9\n", false},
        {"carriage returns stay in the last token", "MODEL: A\r\nFIRMWARE: 1.0.0 0 1\r\n", false},
        {"empty image is no image", "MODEL: A\nFIRMWARE: 1.0.0 0 0\n", false},
        {"HARDWARE with one version", "MODEL: A\nHARDWARE: 1.0\nFPGA: 1.0 0 1\n", false},
        {"HARDWARE not two numbers", "MODEL: A\nHARDWARE: 1 2.0\nFPGA: 1.0 0 1\n", false},
        {"GIGE without a value", "MODEL: A\nGIGE\nFPGA: 1.0 0 1\n", false},
        // A malformed line refuses the file even after two items, so nothing
        // is written in part and no empty update passes for a good one.
        {"two models then a broken image", "MODEL: A\nMODEL: B\nFIRMWARE: 1.0.0 0x0 1\n", false},
        {"FPGA then a broken firmware", "MODEL: A\nFPGA: 1.0 0 1\nFIRMWARE: x 0 1\n", false},
    };
    for (const auto& c : kCases) {
        // A new header for each case, so that no model or image parsed earlier can make a bad one
        // pass.
        UpdateHeader h;
        EXPECT_EQ(Parse(c.header, 8192, h), c.accepted ? S_OK : E_INVALIDARG) << c.name;
    }
}

TEST(UpdateFile, HeaderFieldsAsParsed) {
    UpdateHeader h;
    ASSERT_EQ(Parse("MODEL: AB12 CD34\nMODEL: EF\nFIRMWARE: 1.2.3 16 100\nFPGA: 4.5 200 50\n"
                    "HARDWARE: 1.2 1.5\nGIGE: 1\nIIC: 0\nMPFSPI: 1 extra\n",
                    4096, h),
              S_OK);
    // Names on one line and on further MODEL lines all go into one list, in the order of the file.
    EXPECT_EQ(h.models, (std::vector<std::string>{"AB12", "CD34", "EF"}));
    // The two MODEL lines, FIRMWARE and FPGA make four. HARDWARE and the three switches are not
    // counted.
    EXPECT_EQ(h.items, 4);
    // A three-part version gets 0 as its fourth part.
    EXPECT_EQ(h.firmware.version, (std::array<uint32_t, 4>{1, 2, 3, 0}));
    EXPECT_EQ(h.firmware.offset, 16u);
    EXPECT_EQ(h.firmware.length, 100u);
    EXPECT_EQ(h.fpga.version[0], 4u);
    EXPECT_EQ(h.fpga.offset, 200u);
    EXPECT_EQ(h.hardwareMin.minor, 2u);
    EXPECT_EQ(h.hardwareMax.minor, 5u);
    EXPECT_TRUE(h.gige);
    EXPECT_FALSE(h.iic);
    // The value is the first token after the key; what follows it on the line is passed over.
    EXPECT_TRUE(h.mpfspi);
}

TEST(UpdateFile, HeaderMustEndWithinItsArea) {
    // The last argument, false, leaves the header area without the NUL that ends the text. Such a
    // header is refused, although its lines are good, and not read on into the images.
    const std::vector<uint8_t> open =
        test::MakeUpdateBody("MODEL: A\nFPGA: 1.0 0 1\n", std::vector<uint8_t>(10), false);
    UpdateHeader h;
    EXPECT_EQ(ParseUpdateHeader(open.data(), open.size(), h), E_INVALIDARG);
    // The first NUL ends the header, even if text follows it.
    std::vector<uint8_t> body =
        test::MakeUpdateBody("MODEL: A\nFPGA: 1.0 0 1\n", std::vector<uint8_t>(10));
    // Starts with a newline and holds a malformed FIRMWARE line, so it would refuse the file if it
    // were read. The header text ends long before byte 100, so S_OK shows that parsing stopped at
    // the NUL.
    const std::string tail = "\nFIRMWARE: broken";
    std::copy(tail.begin(), tail.end(), body.begin() + 100);
    EXPECT_EQ(ParseUpdateHeader(body.data(), body.size(), h), S_OK);
}

TEST(UpdateFile, ModelNames) {
    EXPECT_EQ(NormaliseModelName("AB 12 (USB3.0)"), "AB12");
    // The suffix is removed as often as it occurs at the end, not just once.
    EXPECT_EQ(NormaliseModelName("Vandrel X (USB2.0) (USB2.0)"), "VandrelX");
    // Without its space the name is exactly the suffix, so nothing remains. Looked for before the
    // spaces go, the suffix would not be found.
    EXPECT_EQ(NormaliseModelName("( USB3.0)"), "") << "spaces go first";

    const struct {
        // A name must match in full and in case: neither "AB1" nor "ab12" stands for AB12. The
        // star counts only when every entry is one.
        std::vector<std::string> models;
        const char* camera;
        bool matches;
    } kCases[] = {
        {{"AB12"}, "AB12", true},
        {{"CD34", "AB12"}, "AB12", true},
        {{"AB1"}, "AB12", false},
        {{"ab12"}, "AB12", false},
        {{"*"}, "AB12", true},
        {{"*", "*"}, "AnyOther", true},
        // A "*" among named models does not make the file one for every camera.
        {{"CD34", "*"}, "AB12", false},
        {{"CD34", "*"}, "CD34", true},
    };
    for (const auto& c : kCases) {
        UpdateHeader h;
        h.models = c.models;
        EXPECT_EQ(MatchesModel(h, c.camera), c.matches) << c.camera << " in " << c.models.size();
    }
}

TEST(UpdateFile, HardwareVersionText) {
    HardwareVersion v;
    EXPECT_TRUE(ParseHardwareVersion("1.5", v));
    EXPECT_EQ(v.major, 1u);
    EXPECT_EQ(v.minor, 5u);
    EXPECT_FALSE(ParseHardwareVersion("1.5b", v));
    // The third argument allows text after the second number. It is off by default, so a version
    // with a tail is refused there.
    EXPECT_TRUE(ParseHardwareVersion("1.5b", v, true)) << "the camera's text may go on";
    // Even with a tail allowed, two numbers joined by a dot are required.
    for (const char* bad : {"", "1", "1.", ".5", "a.b", "sim-hw"})
        EXPECT_FALSE(ParseHardwareVersion(bad, v, true)) << bad;
    EXPECT_TRUE((HardwareVersion{1, 4} < HardwareVersion{1, 5}));
    // The major number decides first, so 1.9 is below 2.0 although 9 is above 0. The extra
    // parentheses keep the macro from splitting its argument at the commas inside the braces.
    EXPECT_TRUE((HardwareVersion{1, 9} < HardwareVersion{2, 0}));
}

}  // namespace
}  // namespace vandrel
