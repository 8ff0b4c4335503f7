// The small TIFF reader on files made by PIL and tiffcp at test time (both
// byte orders, both planar layouts, 8/16/32 bits, JPEG, three directories),
// on files built here byte by byte, and on the damaged files of
// tests/data/app/tiff, which must give error texts and nothing worse.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "files/small_tiff_reader.h"
#include "tiff_builder.h"

namespace {

using tifftest::TiffBuilder;

// Width and height of the pictures tiff_fixtures.py makes, so they have to agree with that script.
// They differ from each other, so a reader that swapped them would fail the size checks. One RGB
// frame of 8 bits is 37 * 23 * 3 = 2553 bytes.
constexpr int kW = 37, kH = 23;  // the generated images

// unique_ptr skips its deleter when it holds null, so a Reader from a failed open closes nothing.
struct ReaderCloser {
    void operator()(SmallTiffReaderState* r) const { SmallTiffReader_close(r); }
};
using Reader = std::unique_ptr<SmallTiffReaderState, ReaderCloser>;

// A file that cannot be opened gives an empty Reader, so tests assert on it before they reach into
// the state with r->file or ask for its error text.
Reader openTiff(const std::string& path) {
    return Reader(SmallTiffReader_open(path.c_str()));
}

// Copies the text, so a later call on the reader cannot change what is being compared. The Reader
// must not be empty: getLastError gives null for a null reader, and a std::string cannot be built
// from that.
std::string error(const Reader& r) {
    return SmallTiffReader_getLastError(r.get());
}

// The formulas of tiff_fixtures.py.
int64_t rgb8(int x, int y, int c) {
    // The channels lie 50 apart, so mixed-up channels show at once: pixel (0, 0) is 0, 50, 100.
    // Larger values wrap, as at (36, 22) in channel 2, where 252 + 286 + 100 = 638 becomes 126.
    return (7 * x + 13 * y + 50 * c) % 256;
}
// The unused third parameter gives all four formulas one signature, so the case tables can hold
// any of them.
int64_t gray8(int x, int y, int) {
    return (3 * x + 5 * y) % 256;
}
int64_t gray16(int x, int y, int) {
    // Within 37 x 23 pixels this reaches 36000 + 814 = 36814. That is above 32767, so a sample
    // widened as a signed number would come out wrong.
    return (1000 * x + 37 * y) % 65536;
}
int64_t gray32(int x, int y, int) {
    // The column x = 0 is negative, starting at -5000, so these samples must be read as signed
    // 32-bit numbers.
    return 100000LL * x - 7 * y - 5000;
}

// One channel as the reader gives it, each sample widened.
std::vector<int64_t> channel(const Reader& r, uint16_t sample, int* result = nullptr) {
    // Works for depths of 8, 16 and 32 bits. Below 8 the division gives 0 and the buffer would
    // have no room for samples.
    const int bytes = SmallTiffReader_getBitsPerSample(r.get()) / 8;
    const size_t count =
        size_t(SmallTiffReader_getWidth(r.get())) * SmallTiffReader_getHeight(r.get());
    // Sized for one channel, not for the whole pixel: a 16-bit frame of 37 x 23 takes 851 * 2 =
    // 1702 bytes. It starts as zeros, so a call that is refused before it writes yields zeros.
    std::vector<uint8_t> raw(count * bytes);
    const int ok = SmallTiffReader_getSampleData(r.get(), raw.data(), sample);
    // The outcome goes out separately because the returned vector has one entry per pixel even
    // when the reader refuses.
    if (result) *result = ok;
    std::vector<int64_t> out(count);
    // The samples are taken in the byte order of the machine, so files of both byte orders must
    // already have been brought to it by the reader. 16 bits widen as unsigned and 32 bits as
    // signed, which is what gray16 and gray32 need.
    for (size_t i = 0; i < count; ++i) {
        if (bytes == 1) out[i] = raw[i];
        if (bytes == 2) out[i] = *reinterpret_cast<uint16_t*>(&raw[2 * i]);
        if (bytes == 4) out[i] = *reinterpret_cast<int32_t*>(&raw[4 * i]);
    }
    return out;
}

// Builds channel c row by row with x running fastest, so entry y * 37 + x is pixel (x, y). That is
// the order channel() returns, and the two vectors can be compared whole.
std::vector<int64_t> expected(const std::function<int64_t(int, int, int)>& formula, int c) {
    std::vector<int64_t> out;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) out.push_back(formula(x, y, c));
    return out;
}

// Runs the Python script once for the whole suite and shares its folder between the tests through
// static members. The tests only read the files, so their order does not matter.
class GeneratedTiffTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        s_dir = new QTemporaryDir;
        const QString script =
            QStringLiteral(VANDREL_SOURCE_DIR "/tests/app/files/tiff_fixtures.py");
        QProcess maker;
        // Lets the script's own messages through to the test log, where the reason for a failed
        // run can be read.
        maker.setProcessChannelMode(QProcess::ForwardedChannels);
        maker.start(QStringLiteral(VANDREL_DEBIAN_PYTHON), {script, s_dir->path()});
        // waitForFinished is false when the script did not start or took longer than 60 seconds.
        // The exit status is asked before the exit code because the code means nothing after a
        // crash.
        s_made = maker.waitForFinished(60000) && maker.exitStatus() == QProcess::NormalExit &&
                 maker.exitCode() == 0;
    }
    static void TearDownTestSuite() {
        // Deleting the QTemporaryDir also removes the generated files from disk.
        delete s_dir;
        s_dir = nullptr;
    }
    // The result of the script is asserted here, before each test, because a fatal failure in
    // SetUp keeps the test body from running on files that are not there.
    void SetUp() override { ASSERT_TRUE(s_made) << "tiff_fixtures.py failed"; }
    // Uses s_dir, so it can be called only between the set-up and the tear-down of the suite.
    static std::string file(const char* name) { return (s_dir->path() + "/" + name).toStdString(); }

    static QTemporaryDir* s_dir;
    static bool s_made;
};

QTemporaryDir* GeneratedTiffTest::s_dir = nullptr;
bool GeneratedTiffTest::s_made = false;

// The same picture is stored in both byte orders and both planar layouts and compared with one
// formula, so a mismatch in a single row points to the layout or order named there.
TEST_F(GeneratedTiffTest, SamplesComeOutAlikeInEveryLayout) {
    const struct {
        const char* name;
        uint16_t samples, bits;
        std::function<int64_t(int, int, int)> formula;
    } cases[] = {
        {"rgb8_L_contig.tif", 3, 8, rgb8},   {"rgb8_B_contig.tif", 3, 8, rgb8},
        {"rgb8_L_separate.tif", 3, 8, rgb8}, {"rgb8_B_separate.tif", 3, 8, rgb8},
        {"pil_rgb8.tif", 3, 8, rgb8},        {"gray8_L.tif", 1, 8, gray8},
        {"gray8_B.tif", 1, 8, gray8},        {"gray16_L.tif", 1, 16, gray16},
        {"gray16_B.tif", 1, 16, gray16},     {"gray32_L.tif", 1, 32, gray32},
        {"gray32_B.tif", 1, 32, gray32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reader r = openTiff(file(c.name));
        ASSERT_TRUE(r);
        EXPECT_TRUE(SmallTiffReader_success(r.get())) << error(r);
        EXPECT_EQ(SmallTiffReader_getWidth(r.get()), uint32_t(kW));
        EXPECT_EQ(SmallTiffReader_getHeight(r.get()), uint32_t(kH));
        EXPECT_EQ(SmallTiffReader_getSamplesPerPixel(r.get()), c.samples);
        EXPECT_EQ(SmallTiffReader_getBitsPerSample(r.get()), c.bits);
        EXPECT_EQ(SmallTiffReader_countFrames(r.get()), 1u);
        for (uint16_t s = 0; s < c.samples; ++s) {
            // Starts at the opposite of the expected result, so a call that never reported back
            // would be noticed.
            int ok = 0;
            EXPECT_EQ(channel(r, s, &ok), expected(c.formula, s)) << "sample " << s;
            EXPECT_EQ(ok, 1) << error(r);
        }
        // One sample past the last is refused.
        int ok = 1;
        // Samples count from 0, so this asks for sample 3 of an RGB file and sample 1 of a gray
        // one.
        channel(r, c.samples, &ok);
        EXPECT_EQ(ok, 0);
        EXPECT_NE(error(r).find("no sample"), std::string::npos) << error(r);
    }
}

TEST_F(GeneratedTiffTest, FrameDataIsTheStripsAsStored) {
    Reader rgb = openTiff(file("rgb8_B_contig.tif"));
    ASSERT_TRUE(rgb);
    const uint64_t size = SmallTiffReader_getFrameDataSize(rgb.get());
    // Asserted rather than expected, since the loop below indexes the data by the frame size and
    // size - 1 would wrap if the size were 0.
    ASSERT_EQ(size, uint64_t(kW) * kH * 3);
    std::vector<uint8_t> data(size);
    EXPECT_EQ(SmallTiffReader_getFrameData(rgb.get(), data.data(), data.size()), 1) << error(rgb);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(data[(size_t(y) * kW + x) * 3 + c], rgb8(x, y, c)) << x << "," << y;
    // A buffer one byte short gets nothing.
    std::vector<uint8_t> shortBuffer(size - 1, 0xAB);
    // The fill of 0xAB shows that the size is checked before anything is written: with 2552 of
    // 2553 bytes offered, not even the first strip may arrive.
    EXPECT_EQ(SmallTiffReader_getFrameData(rgb.get(), shortBuffer.data(), shortBuffer.size()), 0);
    EXPECT_EQ(error(rgb), "the buffer is too small for the frame data");
    EXPECT_EQ(shortBuffer, std::vector<uint8_t>(size - 1, 0xAB));

    // One sample per pixel: nothing is copied, and that is success.
    Reader gray = openTiff(file("gray8_L.tif"));
    std::vector<uint8_t> untouched(kW * kH, 0x5A);
    // A result of 1 therefore does not mean the buffer was filled. A caller with a single sample
    // per pixel has to take the pixels from getSampleData.
    EXPECT_EQ(SmallTiffReader_getFrameData(gray.get(), untouched.data(), untouched.size()), 1);
    EXPECT_EQ(untouched, std::vector<uint8_t>(kW * kH, 0x5A));
}

// For compressed frames getSampleData refuses, while getFrameData still hands over the stored
// bytes for a JPEG decoder to use.
TEST_F(GeneratedTiffTest, JpegFramesTakeTheFrameDataRoad) {
    for (const char* name : {"rgb8_jpeg.tif", "jpeg_stream.tif"}) {
        SCOPED_TRACE(name);
        Reader r = openTiff(file(name));
        ASSERT_TRUE(r);
        int ok = 1;
        channel(r, 0, &ok);
        EXPECT_EQ(ok, 0);
        EXPECT_EQ(error(r), "the compression of the file is not supported by this library");
        const uint64_t size = SmallTiffReader_getFrameDataSize(r.get());
        // Makes sure the first two bytes exist before they are compared with FF D8, the marker
        // that opens a JPEG stream.
        ASSERT_GT(size, 4u);
        std::vector<uint8_t> data(size);
        EXPECT_EQ(SmallTiffReader_getFrameData(r.get(), data.data(), size), 1) << error(r);
        EXPECT_EQ(data[0], 0xFF);
        EXPECT_EQ(data[1], 0xD8) << "each strip starts a JPEG stream";
    }
    // A strip that is a whole JPEG stream decodes to the picture.
    Reader r = openTiff(file("jpeg_stream.tif"));
    std::vector<uint8_t> data(SmallTiffReader_getFrameDataSize(r.get()));
    ASSERT_EQ(SmallTiffReader_getFrameData(r.get(), data.data(), data.size()), 1);
    const QImage picture = QImage::fromData(data.data(), static_cast<int>(data.size()), "JPEG");
    // The loops below call pixel() for all of 37 x 23, which is valid only if the decoded picture
    // has that size.
    ASSERT_EQ(picture.size(), QSize(kW, kH));
    // Lossy (and the pattern's wrap-arounds are hard edges), but the same picture.
    double difference = 0;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const QRgb p = picture.pixel(x, y);
            difference += std::abs(qRed(p) - int(rgb8(x, y, 0))) +
                          std::abs(qGreen(p) - int(rgb8(x, y, 1))) +
                          std::abs(qBlue(p) - int(rgb8(x, y, 2)));
        }
    }
    // The mean difference per colour value, out of 255. With 2553 values the sum has to stay below
    // 30636.
    EXPECT_LT(difference / (3 * kW * kH), 12);
}

TEST_F(GeneratedTiffTest, ThreeDirectoriesAreWalkedOnce) {
    Reader r = openTiff(file("three.tif"));
    ASSERT_TRUE(r);
    // Counting has to walk the chain through the same open file, so the position is noted first to
    // prove it is put back.
    const long before = ftell(r->file);
    EXPECT_EQ(SmallTiffReader_countFrames(r.get()), 3u);
    EXPECT_EQ(ftell(r->file), before) << "the file position is kept";
    // Counting must not move to another frame either: the first one, with three samples, is still
    // current.
    EXPECT_EQ(SmallTiffReader_getSamplesPerPixel(r.get()), 3);
    EXPECT_EQ(channel(r, 2), expected(rgb8, 2));
    const struct {
        uint16_t bits;
        std::function<int64_t(int, int, int)> formula;
    } next[] = {{16, gray16}, {8, gray8}};
    // Reads samples between the steps, so it also shows that getSampleData does not disturb the
    // way to the next directory.
    for (const auto& frame : next) {
        ASSERT_EQ(SmallTiffReader_hasNext(r.get()), 1);
        ASSERT_EQ(SmallTiffReader_readNext(r.get()), 1);
        EXPECT_EQ(SmallTiffReader_getBitsPerSample(r.get()), frame.bits);
        EXPECT_EQ(SmallTiffReader_getSamplesPerPixel(r.get()), 1);
        EXPECT_EQ(channel(r, 0), expected(frame.formula, 0));
    }
    EXPECT_EQ(SmallTiffReader_hasNext(r.get()), 0);
    // Refusing to go on leaves the frame read before in place, so its getters stay usable after
    // the end of the chain.
    EXPECT_EQ(SmallTiffReader_readNext(r.get()), 0) << "the third readNext";
    EXPECT_EQ(SmallTiffReader_getBitsPerSample(r.get()), 8) << "the last frame stays";
}

// gtest makes a new fixture object for each test, so each has a folder of its own that vanishes
// with it.
class BuiltTiffTest : public ::testing::Test {
  protected:
    // The same name overwrites the earlier file. A test that keeps a reader open while writing
    // another file passes a name of its own.
    std::string write(const TiffBuilder& b, const char* name = "built.tif") {
        const std::string path = (m_dir.path() + "/" + name).toStdString();
        b.write(path);
        return path;
    }
    QTemporaryDir m_dir;
};

// An RGB frame of 4 x 2 pixels in one strip, pixel i = (i, 10 + i, 20 + i).
TiffBuilder rgb4x2(bool big) {
    TiffBuilder b(big);
    std::vector<uint8_t> pixels;
    for (uint8_t i = 0; i < 8; ++i)
        pixels.insert(pixels.end(), {i, uint8_t(10 + i), uint8_t(20 + i)});
    // blob returns the offset of the pixels, which goes into tag 273 below.
    const uint32_t strip = b.blob(pixels);
    // An uncompressed RGB frame whose numbers must fit together: width 4, height 2, three samples
    // of 8 bits, all rows in one strip, and 4 * 2 * 3 = 24 bytes in tag 279. The error cases below
    // each break one of these.
    b.longs(256, {4}).longs(257, {2}).shorts(258, {8, 8, 8}).shorts(259, {1}).shorts(262, {2});
    b.longs(273, {strip}).shorts(277, {3}).longs(278, {2}).longs(279, {24}).shorts(284, {1});
    return b;
}

TEST_F(BuiltTiffTest, AnRgbFrameGivesItsChannelsAndItsBytes) {
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        Reader r = openTiff(write(rgb4x2(big)));
        ASSERT_TRUE(r);
        EXPECT_TRUE(SmallTiffReader_success(r.get())) << error(r);
        EXPECT_EQ(channel(r, 1), std::vector<int64_t>({10, 11, 12, 13, 14, 15, 16, 17}));
        std::vector<uint8_t> all(24);
        EXPECT_EQ(SmallTiffReader_getFrameData(r.get(), all.data(), all.size()), 1);
        // Byte 3 is the first value of pixel 1, which is 1, and byte 23 is the last value of pixel
        // 7, 20 + 7 = 27.
        EXPECT_EQ(all[3], 1);
        EXPECT_EQ(all[23], 27);
    }
}

TEST_F(BuiltTiffTest, SixteenBitPlanesAreSwappedFromBigEndian) {
    for (bool big : {false, true}) {
        TiffBuilder b(big);
        // The values reveal a missing swap or a wrong sign: 0x0102 would read as 0x0201, and 40000
        // does not fit a signed 16-bit number.
        const uint32_t red = b.blob(b.u16({1, 0x0102, 0xFFFE, 40000}));
        const uint32_t green = b.blob(b.u16({5, 6, 7, 8}));
        // Planar layout 2 gives each channel a strip of its own, so tags 273 and 279 have one
        // entry per channel: 2 x 2 pixels of 2 bytes make 8 bytes each. Compression is left out,
        // so its default has to serve.
        b.longs(256, {2}).longs(257, {2}).shorts(258, {16, 16}).longs(273, {red, green});
        b.shorts(277, {2}).longs(279, {8, 8}).shorts(284, {2});
        Reader r = openTiff(write(b));
        EXPECT_EQ(channel(r, 0), std::vector<int64_t>({1, 0x0102, 0xFFFE, 40000}));
        EXPECT_EQ(channel(r, 1), std::vector<int64_t>({5, 6, 7, 8}));
    }
}

TEST_F(BuiltTiffTest, DirectoryDetails) {
    TiffBuilder b;
    // The third size differs from the first two. That sets an error but does not stop the
    // directory from being read, as the checks on the later tags show.
    b.longs(256, {3}).longs(257, {1}).shorts(258, {8, 8, 16});
    b.raw(270, 2, 0, 0);  // an empty description
    // 300 / 2 gives 150, while 7 / 0 cannot be divided and leaves the default.
    b.rationals(282, {300, 2}).rationals(283, {7, 0}).shorts(296, {3}).shorts(339, {2});
    Reader r = openTiff(write(b));
    ASSERT_TRUE(r);
    EXPECT_EQ(SmallTiffReader_getBitsPerSample(r.get()), 8) << "the first size is kept";
    EXPECT_EQ(error(r), "this library does not support different sample sizes in a single frame");
    EXPECT_STREQ(SmallTiffReader_getImageDescription(r.get()), "");
    EXPECT_EQ(SmallTiffReader_getXResolution(r.get()), 150.0f) << "entries after it are read";
    EXPECT_EQ(SmallTiffReader_getYResolution(r.get()), 1.0f) << "a zero denominator keeps 1";
    EXPECT_EQ(SmallTiffReader_getResolutionUnit(r.get()), 3);
    EXPECT_EQ(SmallTiffReader_getSampleFormat(r.get()), 2);

    TiffBuilder d;
    // This text is too long for the four bytes inside an entry, so it is reached through an
    // offset. Tag 305 lies between two tags the test reads, so the width shows that passing over
    // it keeps the reader in step.
    d.ascii(270, "microscope slide 7").ascii(305, "skipped").longs(256, {1});
    Reader described = openTiff(write(d, "described.tif"));
    EXPECT_STREQ(SmallTiffReader_getImageDescription(described.get()), "microscope slide 7");
    EXPECT_EQ(SmallTiffReader_getWidth(described.get()), 1u);
    TiffBuilder s;
    s.ascii(270, "abc", false);  // inline, without its terminating zero
    // The reader has to end the text itself, or the comparison would run on into whatever follows
    // the three letters.
    Reader shortText = openTiff(write(s, "short.tif"));
    EXPECT_STREQ(SmallTiffReader_getImageDescription(shortText.get()), "abc");
}

// Each case starts from the valid 4 x 2 frame and changes one thing, so the text names that
// change. With height 3, for example, 4 * 3 * 3 = 36 samples are needed but the strip holds 24.
TEST_F(BuiltTiffTest, FramesThatCannotBeSampledSayWhy) {
    const struct {
        std::function<void(TiffBuilder&)> change;
        const char* text;
    } cases[] = {
        {[](TiffBuilder& b) { b.shorts(259, {5}); },
         "the compression of the file is not supported by this library"},
        {[](TiffBuilder& b) { b.longs(322, {16}); },
         "tiled images are not supported by this library"},
        {[](TiffBuilder& b) { b.shorts(274, {3}); },
         "only standard TIFF orientations are supported by this library"},
        {[](TiffBuilder& b) { b.shorts(262, {3}); },
         "palette-coloured images are not supported by this library"},
        {[](TiffBuilder& b) { b.longs(256, {0}); }, "the current frame does not contain images"},
        {[](TiffBuilder& b) { b.shorts(258, {12}); },
         "this library only support 8,16,32 and 64 bits per sample"},
        {[](TiffBuilder& b) { b.longs(279, {}); }, "TIFF format not recognized"},
        {[](TiffBuilder& b) { b.shorts(284, {3}); },
         "the planar configuration 3 is not supported by this library"},
        {[](TiffBuilder& b) { b.longs(257, {3}); },
         "the strips of the frame hold fewer samples than its size"},
        {[](TiffBuilder& b) { b.longs(279, {100000}); },
         "SmallTiffReader was unable to read all necessary data from the strip!"},
        {[](TiffBuilder& b) { b.longs(256, {1000000}).longs(257, {1000000}); },
         "the frame holds more samples than the file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Later entries of the same tag replace earlier ones.
        TiffBuilder b = rgb4x2(false);
        c.change(b);
        Reader r = openTiff(write(b));
        ASSERT_TRUE(r);
        // Exactly one channel of the unchanged frame, 4 * 2 bytes. The case of a million by a
        // million pixels gets the same buffer, so it must be refused before any sample is written.
        std::vector<uint8_t> buffer(8, 0);
        EXPECT_EQ(SmallTiffReader_getSampleData(r.get(), buffer.data(), 0), 0);
        EXPECT_EQ(error(r), c.text);
        EXPECT_EQ(SmallTiffReader_wasError(r.get()), 1);
    }
}

TEST(SmallTiffReaderTest, DamagedFilesGiveErrors) {
    const std::string dir = VANDREL_SOURCE_DIR "/tests/data/app/tiff/";
    // A bad signature or a header cut short gives no reader at all. The damage in the table
    // further down still gives one, which carries the error text.
    for (const char* name : {"bad_magic.tif", "truncated_header.tif"}) {
        EXPECT_EQ(SmallTiffReader_open((dir + name).c_str()), nullptr) << name;
    }
    EXPECT_EQ(SmallTiffReader_open((dir + "missing.tif").c_str()), nullptr);

    // One row per damaged file, with the results of the calls in the order the loop makes them. A
    // reported size does not promise data: strip_counts_differ.tif names 8 bytes, yet getFrameData
    // refuses.
    const struct {
        const char* name;
        const char* openError;    // "" when the first frame reads cleanly
        uint32_t frames;          // countFrames
        int sampleResult;         // getSampleData of sample 0
        const char* sampleError;  // its error text, "" for none
        uint64_t frameDataSize;
        int frameDataResult;  // getFrameData into a buffer of that size
        const char* frameDataError;
    } cases[] = {
        {"strip_counts_differ.tif", "the frame has 3 strip offsets but 2 strip byte counts", 1, 0,
         "the frame has 3 strip offsets but 2 strip byte counts", 8, 0,
         "the frame has 3 strip offsets but 2 strip byte counts"},
        {"huge_count.tif", "", 1, 0, "TIFF format not recognized", 0, 0,
         "TIFF format not recognized"},
        {"strip_sum_wraps.tif", "", 1, 0,
         "SmallTiffReader was unable to read all necessary data from the strip!", 0, 0,
         "the strips of the frame claim more bytes than the file holds"},
        {"description_huge.tif", "", 1, 1, "", 2, 1, ""},
        {"cycle_self.tif", "", 1, 1, "", 2, 1, ""},
        {"cycle_two.tif", "", 2, 1, "", 2, 1, ""},
        {"interleaved_overrun.tif", "", 1, 1, "", 300, 1, ""},
        {"ifd_past_end.tif", "the image directory reaches beyond the end of the file", 1, 0,
         "the current frame does not contain images", 0, 0, "TIFF format not recognized"},
        {"next_past_end.tif", "", 1, 1, "", 2, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reader r = openTiff(dir + c.name);
        ASSERT_TRUE(r);
        // rfind from position 0 tests whether the text begins with the expected one. An empty
        // expectation matches any text, so for those rows the check of wasError below is what
        // proves a clean open.
        EXPECT_EQ(error(r).rfind(c.openError, 0), 0u) << error(r);
        EXPECT_EQ(SmallTiffReader_wasError(r.get()), *c.openError ? 1 : 0);
        const uint32_t w = SmallTiffReader_getWidth(r.get()),
                       h = SmallTiffReader_getHeight(r.get());
        // A directory that could not be read leaves the depth at 0, and max keeps at least one
        // byte per sample.
        const int bytes = std::max(1, SmallTiffReader_getBitsPerSample(r.get()) / 8);
        // Exactly the size the caller is told to give, so any write past it shows.
        std::unique_ptr<uint8_t[]> samples(new uint8_t[size_t(w) * h * bytes + 1]);
        EXPECT_EQ(SmallTiffReader_getSampleData(r.get(), samples.get(), 0), c.sampleResult);
        // The text has to be read before the next call replaces it: strip_sum_wraps.tif gives one
        // text for the samples and another for the frame data.
        EXPECT_EQ(error(r).rfind(c.sampleError, 0), 0u) << error(r);
        const uint64_t size = SmallTiffReader_getFrameDataSize(r.get());
        EXPECT_EQ(size, c.frameDataSize);
        std::unique_ptr<uint8_t[]> data(new uint8_t[size + 1]);
        EXPECT_EQ(SmallTiffReader_getFrameData(r.get(), data.get(), size), c.frameDataResult);
        EXPECT_EQ(error(r).rfind(c.frameDataError, 0), 0u) << error(r);
        // Comes last because counting can set an error of its own, as it does for a chain that
        // leads back to itself.
        EXPECT_EQ(SmallTiffReader_countFrames(r.get()), c.frames);
    }
}

// Every file of the folder, the fuzzer's finds included, walked the way a
// caller would with buffers of exactly the sizes the reader names (the
// sanitizer tree sees any access past them).
TEST(SmallTiffReaderTest, EveryFileOfTheDataFolderIsWalkedSafely) {
    const QDir dir(QStringLiteral(VANDREL_SOURCE_DIR "/tests/data/app/tiff"));
    const QStringList files = dir.entryList({QStringLiteral("*.tif")}, QDir::Files);
    // Without this a wrong or empty folder would let the test pass with nothing walked.
    ASSERT_GE(files.size(), 10);
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        Reader r = openTiff(dir.filePath(name).toStdString());
        // Files refused at opening, such as bad_magic.tif, have nothing to walk.
        if (!r) continue;
        int frames = 0;
        do {
            const uint64_t bytes = std::max(1, SmallTiffReader_getBitsPerSample(r.get()) / 8);
            // Width is widened first, so the product with the height is formed in 64 bits. In 32
            // bits 65536 * 65536 would be 0 and slip under the limit below.
            const uint64_t size = uint64_t{SmallTiffReader_getWidth(r.get())} *
                                  SmallTiffReader_getHeight(r.get()) * bytes;
            // A damaged header can claim any size, so frames of more than 16 MiB skip the samples
            // but still go through the frame data and the chain.
            if (size <= (uint64_t{16} << 20)) {
                std::unique_ptr<uint8_t[]> channel(new uint8_t[size]);
                // The <= asks for one sample past the last on purpose, which the reader has to
                // refuse. The bound of 5 keeps the loop short when a damaged file claims thousands
                // of samples.
                for (uint16_t s = 0; s <= SmallTiffReader_getSamplesPerPixel(r.get()) && s < 5; ++s)
                    SmallTiffReader_getSampleData(r.get(), channel.get(), s);
            }
            const uint64_t frame = SmallTiffReader_getFrameDataSize(r.get());
            std::unique_ptr<uint8_t[]> data(new uint8_t[frame]);
            SmallTiffReader_getFrameData(r.get(), data.get(), frame);
            // An open reader gives a text even when nothing went wrong; null is kept for a missing
            // reader.
            EXPECT_NE(SmallTiffReader_getLastError(r.get()), nullptr);
        } while (SmallTiffReader_readNext(r.get()) && ++frames < 1000);
        // frames grows only after a successful readNext, so a chain without end stops the loop at
        // 1000 and fails here.
        EXPECT_LT(frames, 1000) << "the chain ends";
        SmallTiffReader_countFrames(r.get());
    }
}

TEST(SmallTiffReaderTest, AChainLeadingBackEnds) {
    const std::string dir = VANDREL_SOURCE_DIR "/tests/data/app/tiff/";
    Reader self = openTiff(dir + "cycle_self.tif");
    // The directory at offset 8 names itself as the next one. It counts once, and the return is
    // reported as an error.
    EXPECT_EQ(SmallTiffReader_countFrames(self.get()), 1u);
    EXPECT_EQ(error(self),
              "the chain of image directories returns to the directory at offset 8, "
              "which was read already");
    // hasNext still promises a frame because the way back has not been tried. readNext then
    // returns 1 but leaves an empty frame of width 0, so a result of 1 alone does not prove that a
    // picture was read.
    ASSERT_EQ(SmallTiffReader_hasNext(self.get()), 1);
    EXPECT_EQ(SmallTiffReader_readNext(self.get()), 1);
    EXPECT_EQ(SmallTiffReader_hasNext(self.get()), 0) << "the loop ends here";
    EXPECT_EQ(SmallTiffReader_getWidth(self.get()), 0u);

    Reader two = openTiff(dir + "cycle_two.tif");
    int reads = 0;
    // The limit of 10 ends the test if the reader should keep going round between the two
    // directories.
    while (SmallTiffReader_hasNext(two.get()) && reads < 10)
        reads += SmallTiffReader_readNext(two.get());
    EXPECT_EQ(reads, 2) << "the second directory, then the way back is refused";
    EXPECT_NE(error(two).find("returns to the directory at offset 8"), std::string::npos);

    Reader past = openTiff(dir + "next_past_end.tif");
    ASSERT_EQ(SmallTiffReader_hasNext(past.get()), 1);
    // As with the loop, the step to an offset past the end returns 1 and only the error text tells
    // that no image came.
    EXPECT_EQ(SmallTiffReader_readNext(past.get()), 1);
    EXPECT_EQ(error(past), "no more images in TIF file");
    EXPECT_EQ(SmallTiffReader_hasNext(past.get()), 0);
}

TEST(SmallTiffReaderTest, InterleavedSamplesStopAtTheFrameSize) {
    Reader r = openTiff(VANDREL_SOURCE_DIR "/tests/data/app/tiff/interleaved_overrun.tif");
    // Two bytes are the whole channel of this frame, although its strip holds 300. The 64 bytes
    // behind them are a guard that must keep its fill.
    std::vector<uint8_t> buffer(2 + 64, 0xAB);
    EXPECT_EQ(SmallTiffReader_getSampleData(r.get(), buffer.data(), 1), 1) << error(r);
    EXPECT_EQ(buffer[0], 1);
    EXPECT_EQ(buffer[1], 4);
    EXPECT_EQ(std::vector<uint8_t>(buffer.begin() + 2, buffer.end()),
              std::vector<uint8_t>(64, 0xAB));
}

// Each getter has an answer for a null reader, and it is not always zero: wasError says 1, the
// resolution unit is 2, and the description is an empty text rather than null.
TEST(SmallTiffReaderTest, NoReaderGivesTheDefaults) {
    EXPECT_EQ(SmallTiffReader_getLastError(nullptr), nullptr);
    EXPECT_EQ(SmallTiffReader_wasError(nullptr), 1);
    EXPECT_EQ(SmallTiffReader_success(nullptr), 0);
    EXPECT_EQ(SmallTiffReader_hasNext(nullptr), 0);
    EXPECT_EQ(SmallTiffReader_readNext(nullptr), 0);
    EXPECT_EQ(SmallTiffReader_countFrames(nullptr), 0u);
    EXPECT_EQ(SmallTiffReader_getWidth(nullptr), 0u);
    EXPECT_EQ(SmallTiffReader_getBitsPerSample(nullptr), 0);
    EXPECT_EQ(SmallTiffReader_getResolutionUnit(nullptr), 2);
    EXPECT_EQ(SmallTiffReader_getXResolution(nullptr), 0.0f);
    EXPECT_STREQ(SmallTiffReader_getImageDescription(nullptr), "");
    EXPECT_EQ(SmallTiffReader_getSampleData(nullptr, nullptr, 0), 0);
    EXPECT_EQ(SmallTiffReader_getFrameDataSize(nullptr), 0u);
    EXPECT_EQ(SmallTiffReader_getFrameData(nullptr, nullptr, 0), 0);
    EXPECT_EQ(SmallTiffReader_fOK(nullptr), 0);
    // These two return nothing to compare; the check is that they come back at all.
    SmallTiffReader_close(nullptr);
    SmallTiffReader_readNextFrame(nullptr);
}

TEST(SmallTiffReaderTest, SmallHelpers) {
    EXPECT_EQ(SmallTiffReader_byteOrder(), 2);
    EXPECT_EQ(SmallTiffReader_min(3, 9), 3u);
    EXPECT_EQ(SmallTiffReader_max(3, 9), 9u);
    // The ranges leave out their end, so 0-10 and 10-20 only touch and do not overlap, and the
    // empty range 4-4 overlaps nothing. The common part runs from the larger start to the smaller
    // end: 0-10 with 5-15 gives 5-10.
    const struct {
        uint64_t s1, e1, s2, e2;
        int overlap;
        uint64_t from, to;
    } ranges[] = {
        {0, 10, 5, 15, 1, 5, 10}, {5, 15, 0, 10, 1, 5, 10}, {0, 10, 10, 20, 0, 0, 0},
        {0, 10, 2, 3, 1, 2, 3},   {4, 4, 0, 10, 0, 0, 0},   {0, 1, 0, 1, 1, 0, 1},
    };
    for (const auto& r : ranges) {
        // Set to zero for each row, which is what the rows without an overlap expect to find
        // afterwards.
        uint64_t from = 0, to = 0;
        EXPECT_EQ(SmallTiffReader_doRangesOverlap(r.s1, r.e1, r.s2, r.e2, &from, &to), r.overlap);
        EXPECT_EQ(from, r.from);
        EXPECT_EQ(to, r.to);
    }
    // Both outputs are optional for a caller who only wants to know whether the ranges meet.
    EXPECT_EQ(SmallTiffReader_doRangesOverlap(0, 10, 5, 15, nullptr, nullptr), 1);
    // Four letters fill the array with no room for a closing zero, hence memcmp instead of a text
    // comparison.
    char destination[4] = {};
    EXPECT_EQ(SmallTiffReader_memcpy_s(destination, 4, "abcd", 4), 0);
    EXPECT_EQ(std::memcmp(destination, "abcd", 4), 0);
    // Four bytes do not fit into three, and the copy is all or nothing: the first three letters
    // are not written either.
    EXPECT_NE(SmallTiffReader_memcpy_s(destination, 3, "wxyz", 4), 0);
    EXPECT_EQ(std::memcmp(destination, "abcd", 4), 0) << "nothing copied";
}

}  // namespace
