// The three field corrections on a pipeline: one-shot captures through the
// frame paths, the status switch, the tables applied to every frame, and the
// correction files.
#include "control/field_corrections.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "control/field_file.h"
#include "control/field_stages.h"
#include "control/process_frame.h"
#include "control_fixture.h"
#include "isp/correct/field_channel_sums.h"
#include "isp/frame_pitch.h"
#include "isp/output/output_format.h"

namespace vandrel {
namespace {

using test::ColourModel;
using test::ControlOwner;
using test::FrameBuffers;
using test::MakePipeline;
using test::MonoModel;

constexpr int kW = 64, kH = 48;  // resolution 3 of the test models
constexpr CorrectionSize kSize{kW, kH};
// Discards the table. It has the same high byte as a frame count and must not be taken for one.
constexpr uint32_t kClear = 0xFFFFFFFFu;

// The high byte 0xFF marks a number of frames to average: Frames(3) is 0xFF000003. Accepted counts
// run from 1 to 255.
uint32_t Frames(uint32_t n) {
    return 0xFF000000u | n;
}

// A pipeline owner at 64 x 48 and a frame buffer for it.
struct Rig {
    ControlOwner owner;
    FrameBuffers buffers{size_t{kW} * kH};
    uint8_t format;

    // The resolution is chosen before MakePipeline builds the pipeline. `format` is kept because
    // each processed frame has to be announced with the pipeline's own format.
    Rig(const PlModelInfo& model, uint8_t pixelFormat, uint32_t output = kOutputRgb24)
        : owner(model), format(pixelFormat) {
        owner.resIndex = 3;
        MakePipeline(owner, pixelFormat, output);
    }
    // Asks the owner each time and dereferences the answer, so it needs a live pipeline.
    PlPipeline& p() { return *owner.Live(); }

    // One frame through the frame path; the raw samples as the field
    // corrections left them (they work in place).
    template <typename T>
    std::vector<T> Run(const std::vector<T>& samples, const int32_t* roi = nullptr) {
        // Works on a copy, because the corrections change the frame in place and the tests compare
        // the result with the samples they passed in. T must have the format's sample width: 16
        // bits for RAW12, 8 bits for RAW8 and RGB888.
        std::memcpy(buffers.frame.data(), samples.data(), samples.size() * sizeof(T));
        PlbProcessFrame(owner, buffers.frame.data(), format, buffers.output.data(),
                        buffers.work.data(), roi, 1, 0);
        const T* out = reinterpret_cast<const T*>(buffers.frame.data());
        return std::vector<T>(out, out + samples.size());
    }
    // Sets the number of frames, starts the capture and then feeds exactly that many, so the
    // capture is finished on return. It does not switch the correction on. A failing ASSERT leaves
    // just this function, not the test that called it.
    template <typename T>
    void Capture(FieldKind kind, const std::vector<T>& samples, uint32_t frames) {
        ASSERT_EQ(SetFieldStatus(owner, kind, Frames(frames)), S_OK);
        ASSERT_EQ(OnceField(owner, kind), S_OK);
        for (uint32_t i = 0; i < frames; ++i) Run(samples);
    }
};

// Fills the image row by row from a function of x and y. The value is cut to T, so it has to fit
// the sample width.
template <typename T>
std::vector<T> Field(const std::function<uint32_t(int, int)>& at) {
    std::vector<T> f(size_t{kW} * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) f[size_t(y) * kW + x] = static_cast<T>(at(x, y));
    return f;
}

// AWidePathReachesTheSameFile spells the same prefix out by itself, so the two have to be changed
// together.
std::string TempPath(const char* name) {
    return testing::TempDir() + "l32_" + name;
}

// A file that cannot be opened gives an empty vector, which the size checks then report.
std::vector<uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // when the function returns.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

uint32_t EventOf(FieldKind kind) {
    // Indexed by the kind's number, so the order must follow the enumerators: flat, dark, pattern.
    const uint32_t events[] = {VANDRELCAM_EVENT_FFC, VANDRELCAM_EVENT_DFC, VANDRELCAM_EVENT_FPNC};
    return events[static_cast<int>(kind)];
}

TEST(FieldStatus, CodesOfTheSwitch) {
    struct Case {
        const char* name;
        uint32_t value;
        HRESULT expected;
    };
    // The cases run in this order on one pipeline. Setting 255 frames stores the count and starts
    // no capture, which is why no event may appear afterwards.
    const Case cases[] = {
        {"on without a table", 1, E_UNEXPECTED},
        {"off", 0, S_OK},
        {"discard without a table", kClear, S_FALSE},
        {"frames 0", Frames(0), E_INVALIDARG},
        {"frames 255", Frames(255), S_OK},
        {"frames 256", Frames(256), E_INVALIDARG},
        {"another code", 2, E_INVALIDARG},
        {"a high byte other than 0xFF", 0xFE000005u, E_INVALIDARG},
    };
    for (FieldKind kind : kFieldKinds) {
        Rig rig(ColourModel(12), kFormatRaw12);
        for (const Case& c : cases)
            EXPECT_EQ(SetFieldStatus(rig.owner, kind, c.value), c.expected) << c.name;
        EXPECT_TRUE(rig.owner.events.empty()) << "nothing was captured or discarded";
    }
    // An owner for which no pipeline was made: the switch and the capture fail, while the report
    // just says 0, the same as for a pipeline without a table.
    ControlOwner none(ColourModel(12));
    for (FieldKind kind : kFieldKinds) {
        EXPECT_EQ(SetFieldStatus(none, kind, 0), E_UNEXPECTED) << "no pipeline";
        EXPECT_EQ(OnceField(none, kind), E_UNEXPECTED);
        EXPECT_EQ(FieldReport(none, kind), 0);
    }
}

// Flat field on a 12-bit colour frame lit unevenly: every site of a colour
// ends at that colour's mean.
TEST(FieldCapture, FlatFieldEvensOutEachColour) {
    Rig rig(ColourModel(12), kFormatRaw12);
    // The brightest sample is 600 + 20 * 63 + 3 * 47 = 2001, well below the 12-bit limit of 4095,
    // so nothing is clipped.
    const auto lit = Field<uint16_t>([](int x, int y) { return 600 + 20 * x + 3 * y; });
    ASSERT_EQ(SetFieldStatus(rig.owner, FieldKind::kFlat, Frames(3)), S_OK);
    ASSERT_EQ(OnceField(rig.owner, FieldKind::kFlat), S_OK);
    rig.Run(lit);
    // The count to average stands in the upper half, the count taken so far in the second byte: 3
    // and 1 after the first of three frames.
    EXPECT_EQ(FieldReport(rig.owner, FieldKind::kFlat), (3 << 16) | (1 << 8))
        << "frames to average and frames captured while capturing";
    EXPECT_EQ(rig.Run(lit), lit) << "nothing applied while the correction is off";
    rig.Run(lit);
    // One event per captured frame, not just one at the end.
    EXPECT_EQ(rig.owner.events, (std::vector<uint32_t>(3, VANDRELCAM_EVENT_FFC)));
    EXPECT_EQ(FieldReport(rig.owner, FieldKind::kFlat), 2) << "a table, still off";
    ASSERT_EQ(SetFieldStatus(rig.owner, FieldKind::kFlat, 1), S_OK);
    // Once no capture is running the report is 0 without a table, 1 with the correction on and 2
    // with a table that is off.
    EXPECT_EQ(FieldReport(rig.owner, FieldKind::kFlat), 1);

    // The second frame shows that the table itself is not altered by being applied.
    for (int frame = 0; frame < 2; ++frame) {
        const std::vector<uint16_t> out = rig.Run(lit);
        // The map has four entries per colour order, so the current order's code picks the group
        // that RawChannel reads the site's colour from.
        const uint8_t* map = rig.p().BayerChannelMap + 4 * rig.p().OrderCode();
        // The minimum starts at the 12-bit limit and the maximum at 0, so the first sample of each
        // colour replaces both.
        uint16_t low[3] = {4095, 4095, 4095}, high[3] = {};
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const uint32_t c = RawChannel(map, x, y);
                low[c] = std::min(low[c], out[size_t(y) * kW + x]);
                high[c] = std::max(high[c], out[size_t(y) * kW + x]);
            }
        for (int c = 0; c < 3; ++c)
            EXPECT_LE(high[c] - low[c], 1) << "colour " << c << ", frame " << frame;
    }
}

TEST(FieldCapture, DarkFieldIsTakenOffEveryFrame) {
    for (uint8_t format : {kFormatRaw12, kFormatRaw8}) {
        Rig rig(ColourModel(12), format);
        // Dark values run from 5 to 11, and the lit frame adds 100 to the same site: at (3, 4)
        // that is 9 and 109, which must come out as 100. The largest sum, 111, also fits 8 bits.
        const auto dark = Field<uint16_t>([](int x, int y) { return 5 + (x + 2 * y) % 7; });
        const auto lit =
            Field<uint16_t>([&](int x, int y) { return 100 + dark[size_t(y) * kW + x]; });
        // The branches differ in the sample type, which Run copies as it stands: 16-bit samples
        // would be wrong for a RAW8 pipeline.
        if (format == kFormatRaw12) {
            rig.Capture(FieldKind::kDark, dark, 2);
            ASSERT_EQ(SetFieldStatus(rig.owner, FieldKind::kDark, 1), S_OK);
            EXPECT_EQ(rig.Run(lit), std::vector<uint16_t>(lit.size(), 100));
            // Subtracting the table from its own frame gives 0 where the averaged dark value
            // equals the sample.
            EXPECT_EQ(rig.Run(dark), std::vector<uint16_t>(lit.size(), 0)) << "floor at 0";
        } else {
            const std::vector<uint8_t> dark8(dark.begin(), dark.end()),
                lit8(lit.begin(), lit.end());
            rig.Capture(FieldKind::kDark, dark8, 2);
            ASSERT_EQ(SetFieldStatus(rig.owner, FieldKind::kDark, 1), S_OK);
            EXPECT_EQ(rig.Run(lit8), std::vector<uint8_t>(lit8.size(), 100));
        }
        EXPECT_EQ(rig.owner.events, (std::vector<uint32_t>(2, VANDRELCAM_EVENT_DFC)));
    }
}

TEST(FieldCapture, FixedPatternLeavesTheMeanAndNeverWraps) {
    Rig rig(MonoModel(12), kFormatRaw12);
    // Samples run from 400 at (0, 0) to 408 at (1, 5), with a mean near 404, so a site's offset is
    // about 4 at most in either direction.
    const auto pattern = Field<uint16_t>([](int x, int y) { return 400 + (3 * x + y) % 9; });
    rig.Capture(FieldKind::kPattern, pattern, 2);
    ASSERT_EQ(SetFieldStatus(rig.owner, FieldKind::kPattern, 1), S_OK);
    const std::vector<uint16_t> out = rig.Run(pattern);
    const auto [low, high] = std::minmax_element(out.begin(), out.end());
    // The level stays near the mean; a difference of 1 is left for rounding.
    EXPECT_LE(*high - *low, 1) << "the fixed pattern is gone";
    const std::vector<uint16_t> black(out.size(), 0);
    // A site 4 above the mean would take a black sample to -4, and in 16 unsigned bits that would
    // be 65532. The limit of 8 catches this, yet allows sites below the mean to be raised a
    // little.
    for (uint16_t v : rig.Run(black)) EXPECT_LE(v, 8) << "a sample below its offset becomes 0";
}

TEST(FieldCapture, AnAllBlackMonochromeFlatFieldNeverBecomesATable) {
    Rig rig(MonoModel(12), kFormatRaw12);
    rig.Capture(FieldKind::kFlat, std::vector<uint16_t>(size_t{kW} * kH, 0), 2);
    // The events look the same as in a capture that worked, so the host learns from the report,
    // not from them, that there is no table.
    EXPECT_EQ(rig.owner.events, (std::vector<uint32_t>(2, VANDRELCAM_EVENT_FFC)));
    EXPECT_EQ(FieldReport(rig.owner, FieldKind::kFlat), 0) << "no table, no capture running";
    EXPECT_EQ(SetFieldStatus(rig.owner, FieldKind::kFlat, 1), E_UNEXPECTED);
}

TEST(FieldCapture, ACaptureKeepsTheSwitchAsItWas) {
    Rig rig(ColourModel(12), kFormatRaw12);
    const auto lit = Field<uint16_t>([](int x, int) { return 700 + 5 * x; });
    rig.Capture(FieldKind::kFlat, lit, 1);
    ASSERT_EQ(SetFieldStatus(rig.owner, FieldKind::kFlat, 1), S_OK);
    // Setting a new frame count and capturing again must not switch the running correction off.
    rig.Capture(FieldKind::kFlat, lit, 2);
    EXPECT_EQ(FieldReport(rig.owner, FieldKind::kFlat), 1) << "on, with the new table";
}

TEST(FieldCapture, ATableOfAnotherSizeIsNotApplied) {
    Rig rig(ColourModel(12), kFormatRaw12);
    const auto lit = Field<uint16_t>([](int x, int y) { return 600 + 20 * x + y; });
    rig.Capture(FieldKind::kFlat, lit, 1);
    ASSERT_EQ(SetFieldStatus(rig.owner, FieldKind::kFlat, 1), S_OK);
    // Left, top, width and height of the region.
    const int32_t roi[4] = {0, 0, 32, 24};
    // An even region of 900: a table built from the sloping light would change it, so equality
    // shows that nothing was applied.
    const std::vector<uint16_t> region(32 * 24, 900);
    EXPECT_EQ(rig.Run(region, roi), region) << "a 64 x 48 table does not fit a 32 x 24 frame";
}

// RGB frames are corrected per colour in the converted image.
TEST(FieldCapture, ThreeChannelFramesPerColour) {
    Rig rig(ColourModel(8), kFormatRgb888);
    // Interleaved samples, three bytes per pixel in the order red, green, blue.
    auto packed = [](uint8_t r, uint8_t g, uint8_t b) {
        std::vector<uint8_t> f(size_t{kW} * kH * 3);
        for (size_t i = 0; i < f.size(); i += 3) f[i] = r, f[i + 1] = g, f[i + 2] = b;
        return f;
    };
    // A flat-field capture with no blue builds no table.
    rig.Capture(FieldKind::kFlat, packed(90, 90, 0), 1);
    // One colour without light is enough to refuse the table, though the other two are fine.
    EXPECT_EQ(FieldReport(rig.owner, FieldKind::kFlat), 0);
    // Dark value 10 in every colour: 8 becomes 0, 50 becomes 40.
    rig.Capture(FieldKind::kDark, packed(10, 10, 10), 2);
    ASSERT_EQ(SetFieldStatus(rig.owner, FieldKind::kDark, 1), S_OK);
    // The result of Run is not used: it holds the raw frame, and this correction takes place in
    // the output image.
    rig.Run(packed(8, 50, 50));
    // A pixel away from the corner, row 7 and column 5. The row length comes from BytePitch, since
    // output rows can be padded.
    const uint8_t* px = rig.buffers.output.data() + BytePitch(kW, 3) * 7 + 3 * 5;
    EXPECT_EQ(px[0], 0);
    EXPECT_EQ(px[1], 40);
    EXPECT_EQ(px[2], 40);
    EXPECT_EQ(rig.owner.events, (std::vector<uint32_t>{VANDRELCAM_EVENT_FFC, VANDRELCAM_EVENT_DFC,
                                                       VANDRELCAM_EVENT_DFC}));
}

// ---- Correction files ----

struct FileCase {
    const char* name;
    FieldKind kind;
    bool mono;
    // Selects the pipeline's format, and in Build also the sample type of the captured frames.
    uint8_t format;
    uint8_t depth;         // in the header
    uint32_t planes;       // 1 or 3
    uint32_t sampleBytes;  // 4, or 2 / 1 for dark frames
};

// Dark tables are stored as whole samples of 1 or 2 bytes, the others as 4-byte values, and RGB
// has one plane per colour: the RGB dark field takes 3 * 64 * 48 * 1 = 9216 bytes after the
// header. Later tests take entry 0 by index, so it has to remain the 12-bit colour flat field.
const FileCase kFileCases[] = {
    {"flat field, 12-bit colour", FieldKind::kFlat, false, kFormatRaw12, 12, 1, 4},
    {"dark field, 12-bit colour", FieldKind::kDark, false, kFormatRaw12, 12, 1, 2},
    {"fixed pattern, 12-bit mono", FieldKind::kPattern, true, kFormatRaw12, 12, 1, 4},
    {"dark field, 8-bit colour", FieldKind::kDark, false, kFormatRaw8, 8, 1, 1},
    {"flat field, RGB888", FieldKind::kFlat, false, kFormatRgb888, 8, 3, 4},
    {"dark field, RGB888", FieldKind::kDark, false, kFormatRgb888, 8, 3, 1},
    {"fixed pattern, RGB888", FieldKind::kPattern, false, kFormatRgb888, 8, 3, 4},
};

std::unique_ptr<Rig> RigFor(const FileCase& c) {
    // RAW8 also runs on the 12-bit model, where the format and not the model sets the depth
    // written to the file.
    const PlModelInfo m = c.mono ? MonoModel(12) : ColourModel(c.format == kFormatRgb888 ? 8 : 12);
    return std::make_unique<Rig>(m, c.format);
}

// Captures a table of the case's kind on `rig`.
void Build(Rig& rig, const FileCase& c) {
    // Values from 40 to 89, at most 91 with the colour offset below. They fit 8 bits and are never
    // 0, as a black flat field would give no table.
    auto at = [](int x, int y) { return 40 + (7 * x + 3 * y) % 50; };
    if (c.format == kFormatRgb888) {
        std::vector<uint8_t> f(size_t{kW} * kH * 3);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                for (int k = 0; k < 3; ++k) f[(size_t(y) * kW + x) * 3 + k] = uint8_t(at(x, y) + k);
        rig.Capture(c.kind, f, 2);
    } else if (c.format == kFormatRaw8) {
        rig.Capture(c.kind, Field<uint8_t>(at), 2);
    } else {
        rig.Capture(c.kind, Field<uint16_t>(at), 2);
    }
}

TEST(FieldFiles, ExportedTablesComeBackBitExact) {
    for (const FileCase& c : kFileCases) {
        SCOPED_TRACE(c.name);
        auto from = RigFor(c);
        Build(*from, c);
        const std::string first = TempPath("first.dat"), second = TempPath("second.dat");
        ASSERT_EQ(ExportField(from->owner, c.kind, first.c_str(), kSize), S_OK);
        const std::vector<uint8_t> bytes = FileBytes(first);
        // The header is indexed below, so a file of the wrong length ends the test here.
        ASSERT_EQ(bytes.size(), kFieldHeaderBytes + size_t{c.planes} * kW * kH * c.sampleBytes);
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 16, FieldSignature(c.kind)));
        // Width, height and depth are read low byte first; 64 is stored as 0x40, 0x00.
        EXPECT_EQ(bytes[16] | bytes[17] << 8, kW);
        EXPECT_EQ(bytes[20] | bytes[21] << 8, kH);
        EXPECT_EQ(bytes[24], c.depth);

        // A second pipeline that has captured nothing, so whatever it exports can only come from
        // the file.
        auto into = RigFor(c);
        ASSERT_EQ(ImportField(into->owner, c.kind, first.c_str(), kSize), S_OK);
        EXPECT_EQ(into->owner.events, std::vector<uint32_t>{EventOf(c.kind)}) << "import posts";
        EXPECT_EQ(FieldReport(into->owner, c.kind), 2) << "imported, not switched on";
        ASSERT_EQ(ExportField(into->owner, c.kind, second.c_str(), kSize), S_OK);
        // Comparing whole files shows that neither the import nor the export rounds or rescales
        // the table.
        EXPECT_EQ(FileBytes(second), bytes);
        std::remove(first.c_str());
        std::remove(second.c_str());
    }
}

// The Windows build's entries name the files in UTF-16: a name outside
// ASCII reaches the same file as its UTF-8 form.
TEST(FieldFiles, AWidePathReachesTheSameFile) {
    const FileCase& c = kFileCases[0];
    auto from = RigFor(c);
    Build(*from, c);
    // The literal is split because a hexadecimal escape runs on as far as it can: the c of "che"
    // would be read as another digit of \xa4.
    const std::string narrow = TempPath(
        "Fl\xc3\xa4"
        "che\xe2\x82\xac"
        ".dat");
    std::u16string wide;
    // Widening char by char is right only while the temporary directory's path is plain ASCII.
    for (char ch : testing::TempDir() + "l32_") wide += static_cast<char16_t>(ch);
    wide += u"Fl\u00e4che\u20ac.dat";
    ASSERT_EQ(ExportField(from->owner, c.kind, wide.c_str(), kSize), S_OK);
    // Written through the wide name and read back through the UTF-8 one, so both must mean the
    // same file.
    EXPECT_EQ(FileBytes(narrow).size(), kFieldHeaderBytes + size_t{kW} * kH * c.sampleBytes);
    auto into = RigFor(c);
    EXPECT_EQ(ImportField(into->owner, c.kind, wide.c_str(), kSize), S_OK);
    EXPECT_EQ(FieldReport(into->owner, c.kind), 2);
    // The cast selects the UTF-16 overload.
    EXPECT_EQ(ImportField(into->owner, c.kind, static_cast<const char16_t*>(nullptr), kSize),
              E_POINTER);
    std::remove(narrow.c_str());
}

TEST(FieldFiles, ImportOverATableReplacesItAndPosts) {
    const FileCase& c = kFileCases[0];
    auto rig = RigFor(c);
    Build(*rig, c);
    const std::string path = TempPath("again.dat");
    ASSERT_EQ(ExportField(rig->owner, c.kind, path.c_str(), kSize), S_OK);
    // Building the table has posted events of its own; they are cleared so that just the import's
    // remains.
    rig->owner.events.clear();
    EXPECT_EQ(ImportField(rig->owner, c.kind, path.c_str(), kSize), S_OK)
        << "a replaced table is a change";
    EXPECT_EQ(rig->owner.events, std::vector<uint32_t>{VANDRELCAM_EVENT_FFC});
    std::remove(path.c_str());
}

// A file that cannot be used leaves the table there was, switched as it was.
TEST(FieldFiles, BadFilesAreRefusedAndTheTableStays) {
    auto rig = std::make_unique<Rig>(ColourModel(12), kFormatRaw12);
    Build(*rig, kFileCases[0]);
    const std::string good = TempPath("good.dat"), bad = TempPath("bad.dat");
    ASSERT_EQ(ExportField(rig->owner, FieldKind::kFlat, good.c_str(), kSize), S_OK);
    // Switched on, so that the report of 1 below proves the switch survived along with the table.
    ASSERT_EQ(SetFieldStatus(rig->owner, FieldKind::kFlat, 1), S_OK);
    const std::vector<uint8_t> bytes = FileBytes(good);

    // A flat field of an 8-bit pipeline has the same size and number of planes, so its file is as
    // long as the good one and differs in the depth given in the header.
    Rig eightBit(ColourModel(12), kFormatRaw8);
    const FileCase eightBitFlat{"", FieldKind::kFlat, false, kFormatRaw8, 8, 1, 4};
    Build(eightBit, eightBitFlat);
    const std::string narrow = TempPath("narrow.dat");
    ASSERT_EQ(ExportField(eightBit.owner, FieldKind::kFlat, narrow.c_str(), kSize), S_OK);

    struct Case {
        const char* name;
        std::vector<uint8_t> file;  // empty: no file
        FieldKind kind;
        CorrectionSize size;
    };
    std::vector<uint8_t> shortPlane = bytes, shortHeader = bytes, extra = bytes;
    // The header is whole and the plane lacks its last 100 bytes, so the fault shows only after
    // reading has begun. The old table must not have been overwritten by then.
    shortPlane.resize(bytes.size() - 100);
    // Ends before the height, which starts at byte 20.
    shortHeader.resize(20);
    const Case cases[] = {
        {"no such file", {}, FieldKind::kFlat, kSize},
        {"short header", shortHeader, FieldKind::kFlat, kSize},
        {"short plane", shortPlane, FieldKind::kFlat, kSize},
        {"a file of the 8-bit pipeline", FileBytes(narrow), FieldKind::kFlat, kSize},
        {"another width", bytes, FieldKind::kFlat, {32, kH}},
        {"another height (region or binning)", bytes, FieldKind::kFlat, {kW, 24}},
        {"another kind's signature", bytes, FieldKind::kPattern, kSize},
    };
    for (const Case& c : cases) {
        // Removes the previous case's file; otherwise "no such file" could find one.
        std::remove(bad.c_str());
        if (!c.file.empty()) WriteBytes(bad, c.file);
        rig->owner.events.clear();
        EXPECT_EQ(ImportField(rig->owner, c.kind, bad.c_str(), c.size), E_INVALIDARG) << c.name;
        EXPECT_TRUE(rig->owner.events.empty()) << c.name;
        EXPECT_EQ(FieldReport(rig->owner, FieldKind::kFlat), 1) << c.name;
        // The table cannot be read directly, so it is exported again and compared with the first
        // export byte by byte.
        const std::string check = TempPath("check.dat");
        ASSERT_EQ(ExportField(rig->owner, FieldKind::kFlat, check.c_str(), kSize), S_OK);
        EXPECT_EQ(FileBytes(check), bytes) << c.name << ": the old table, whole";
        std::remove(check.c_str());
    }
    extra.insert(extra.end(), 64, 0xAB);
    WriteBytes(bad, extra);
    EXPECT_EQ(ImportField(rig->owner, FieldKind::kFlat, bad.c_str(), kSize), S_OK)
        << "bytes behind the planes are not read";
    EXPECT_EQ(ImportField(rig->owner, FieldKind::kFlat, nullptr, kSize), E_POINTER);
    EXPECT_EQ(ExportField(rig->owner, FieldKind::kFlat, nullptr, kSize), E_POINTER);
    // A file that cannot be created gives the same code as an unusable one.
    EXPECT_EQ(ExportField(rig->owner, FieldKind::kFlat, "/nonexistent/dir/f.dat", kSize),
              E_INVALIDARG);
    for (const std::string& p : {good, bad, narrow}) std::remove(p.c_str());
}

TEST(FieldFiles, ExportNeedsATableOfTheStreamsLayout) {
    Rig rig(ColourModel(12), kFormatRaw12);
    const std::string path = TempPath("layout.dat");
    EXPECT_EQ(ExportField(rig.owner, FieldKind::kFlat, path.c_str(), kSize), E_UNEXPECTED)
        << "no table yet";
    Build(rig, kFileCases[0]);
    EXPECT_EQ(ExportField(rig.owner, FieldKind::kFlat, path.c_str(), {32, 24}), E_UNEXPECTED)
        << "no table of this size";
    // Changes the owner's format only and leaves the pipeline as it is: the layout asked for
    // follows the owner's format.
    rig.owner.pixelFormat = kFormatRgb888;
    EXPECT_EQ(ExportField(rig.owner, FieldKind::kFlat, path.c_str(), kSize), E_UNEXPECTED)
        << "a raw stream's table is not the RGB stream's";
    rig.owner.pixelFormat = kPixelFormatNone;
    EXPECT_EQ(ImportField(rig.owner, FieldKind::kFlat, path.c_str(), kSize), E_UNEXPECTED)
        << "a format without a layout";
    // Put back, so that the refusal further down can only come from the discarded table.
    rig.owner.pixelFormat = kFormatRaw12;

    rig.owner.events.clear();
    EXPECT_EQ(SetFieldStatus(rig.owner, FieldKind::kFlat, kClear), S_OK);
    EXPECT_EQ(rig.owner.events, std::vector<uint32_t>{VANDRELCAM_EVENT_FFC}) << "discard posts";
    EXPECT_EQ(ExportField(rig.owner, FieldKind::kFlat, path.c_str(), kSize), E_UNEXPECTED)
        << "exported after a discard";
    // A second discard finds nothing, answers S_FALSE and is not an error.
    EXPECT_EQ(SetFieldStatus(rig.owner, FieldKind::kFlat, kClear), S_FALSE);
    std::remove(path.c_str());
}

TEST(FieldFiles, ClearingAllDiscardsEveryTable) {
    Rig rig(ColourModel(12), kFormatRaw12);
    // All three tables are captured on one pipeline with the corrections off, so an earlier table
    // does not alter the frames of a later capture.
    for (FieldKind kind : kFieldKinds)
        rig.Capture(kind, Field<uint16_t>([](int x, int) { return 300 + x; }), 1);
    rig.owner.events.clear();
    ClearFields(rig.owner);
    for (FieldKind kind : kFieldKinds) EXPECT_EQ(FieldReport(rig.owner, kind), 0);
    // One event per discarded table, in the order flat, dark, pattern.
    EXPECT_EQ(rig.owner.events, (std::vector<uint32_t>{VANDRELCAM_EVENT_FFC, VANDRELCAM_EVENT_DFC,
                                                       VANDRELCAM_EVENT_FPNC}));
}

}  // namespace
}  // namespace vandrel
