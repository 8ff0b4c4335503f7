// FITS files through CFits: round trips of every sample type and plane count,
// the header CFITSIO sees, refused writes that leave no file, literal names
// and reads of files this writer did not make. The same files are checked by
// fitsverify and astropy in a CTest step of their own (check_fits.py).
#include <fitsio.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "files/fits.h"

namespace {

// CFits::read hands over a buffer that the caller releases with free, and a void pointer cannot go
// through the default deleter. Wrapping each result in Buffer also frees it when a failed ASSERT
// leaves the test early.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
using Buffer = std::unique_ptr<void, FreeDeleter>;

// GoogleTest builds a new fixture for each test, so every test gets an empty folder that
// QTemporaryDir removes at the end. That matters because CFits::write refuses a name that already
// exists.
class FitsTest : public ::testing::Test {
  protected:
    std::string path(const char* name) const {
        return QDir(m_dir.path()).filePath(QString::fromUtf8(name)).toStdString();
    }
    bool exists(const std::string& p) const { return QFile::exists(QString::fromStdString(p)); }

    QTemporaryDir m_dir;
};

// Interleaved samples with both ends of the type's range and values that
// tell pixel and plane apart.
template <typename T>
std::vector<T> samples(int width, int height, int planes) {
    // Samples of one pixel lie side by side: with 3 planes, index 4 is pixel 1, plane 1, and holds
    // 1 * 7 + 1 * 3 = 10. In the 5 x 3 images used here the largest such value is 14 * 7 + 4 * 3 =
    // 110, which fits even 8 bits.
    std::vector<T> data(size_t(width) * height * planes);
    // lowest() is used because min() of a floating-point type is the smallest positive normal
    // number, not the most negative one.
    const T low = std::numeric_limits<T>::lowest(), high = std::numeric_limits<T>::max();
    for (size_t i = 0; i < data.size(); ++i) {
        const size_t pixel = i / planes, plane = i % planes;
        data[i] = static_cast<T>(pixel * 7 + plane * 3);
    }
    data[0] = low;
    data[data.size() - 1] = high;
    // 40000 is above 32767, so it comes back wrong if 16-bit samples are treated as signed on the
    // way.
    if constexpr (std::is_same_v<T, uint16_t>) data[1] = 40000;
    return data;
}

// Writes one image and reads it back; T must be the sample type that belongs to bitpix, since the
// byte comparison uses sizeof(T). The file name must be unused, or the write is refused.
template <typename T>
void expectRoundTrip(const std::string& file, int bitpix, int planes) {
    // Width and height differ so that swapped axes are noticed.
    const int width = 5, height = 3;
    const std::vector<T> data = samples<T>(width, height, planes);
    ASSERT_TRUE(CFits::io().write(file.c_str(), width, height, data.data(), planes, bitpix))
        << "bitpix " << bitpix << ", " << planes << " planes";
    // The start values are ones that no case expects, so an output that read leaves alone fails
    // the checks below. For the plane count this needs -1, because 0 is a real answer.
    int w = 0, h = 0, p = -1, b = 0;
    Buffer back(CFits::io().read(file.c_str(), &w, &h, &p, &b));
    ASSERT_TRUE(back) << "bitpix " << bitpix << ", " << planes << " planes";
    EXPECT_EQ(w, width);
    EXPECT_EQ(h, height);
    // A file of a single plane has no third axis and is reported as 0 planes, not 1.
    EXPECT_EQ(p, planes >= 3 ? planes : 0);
    EXPECT_EQ(b, bitpix);
    EXPECT_EQ(std::memcmp(back.get(), data.data(), data.size() * sizeof(T)), 0)
        << "bitpix " << bitpix << ", " << planes << " planes";
}

TEST_F(FitsTest, EverySampleTypeAndPlaneCountRoundTripsBitExact) {
    for (int planes : {1, 3, 4, 5}) {
        // The plane count in the name keeps the files of the four rounds apart within one folder.
        const std::string suffix = "_" + std::to_string(planes) + ".fits";
        expectRoundTrip<uint8_t>(path(("b8" + suffix).c_str()), 8, planes);
        expectRoundTrip<uint16_t>(path(("b16" + suffix).c_str()), 16, planes);
        expectRoundTrip<int32_t>(path(("b32" + suffix).c_str()), 32, planes);
        expectRoundTrip<long long>(path(("b64" + suffix).c_str()), 64, planes);
        expectRoundTrip<float>(path(("f32" + suffix).c_str()), -32, planes);
        expectRoundTrip<double>(path(("f64" + suffix).c_str()), -64, planes);
    }
}

TEST_F(FitsTest, FloatSpecialValuesSurvive) {
    const float values[] = {std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(), -0.0f, FLT_MIN};
    const std::string file = path("special.fits");
    ASSERT_TRUE(CFits::io().write(file.c_str(), 4, 1, values, 1, -32));
    int w, h, p, b;
    Buffer back(CFits::io().read(file.c_str(), &w, &h, &p, &b));
    ASSERT_TRUE(back);
    // Bytes are compared because NaN is unequal to itself and -0.0 equals 0.0, so a comparison of
    // values would fail on the first and miss a lost sign on the other.
    EXPECT_EQ(std::memcmp(back.get(), values, sizeof values), 0);
}

// The header and pixels as CFITSIO reads them.
struct Header {
    int bitpix = 0, naxis = 0;
    // CFITSIO fills in only as many lengths as the image has axes, so the third one stays 0 for a
    // flat image.
    long axes[3] = {0, 0, 0};
    double bzero = 0;
    bool hasBzero = false;
    std::vector<unsigned char> plane1;  // the first plane's bytes, 8-bit files only
};

// Opens the file with CFITSIO itself, so that a mistake shared by CFits::write and CFits::read
// cannot hide.
Header readHeader(const std::string& file) {
    Header header;
    // CFITSIO functions do nothing once the status they are handed reports an error, so a single
    // check at the end covers the chain.
    int status = 0;
    fitsfile* f = nullptr;
    fits_open_diskfile(&f, file.c_str(), READONLY, &status);
    fits_get_img_param(f, 3, &header.bitpix, &header.naxis, header.axes, &status);
    // A missing BZERO is an ordinary answer. With a status of its own it does not stop the pixel
    // read below or fail the final check.
    int keyStatus = 0;
    fits_read_key(f, TDOUBLE, "BZERO", &header.bzero, nullptr, &keyStatus);
    header.hasBzero = keyStatus == 0;
    if (header.bitpix == BYTE_IMG) {
        header.plane1.resize(size_t(header.axes[0]) * header.axes[1]);
        // CFITSIO counts pixels from 1. Starting at (1, 1, 1) and reading width times height
        // samples gives exactly the first plane.
        long first[3] = {1, 1, 1};
        fits_read_pix(f, TBYTE, first, header.plane1.size(), nullptr, header.plane1.data(), nullptr,
                      &status);
    }
    fits_close_file(f, &status);
    EXPECT_EQ(status, 0) << file;
    return header;
}

// Memory holds samples pixel by pixel while the file holds plane after plane, so the first plane
// is every third byte of rgb: 1, 4, 7 and on to 22.
TEST_F(FitsTest, TheHeaderHoldsTheAxesAndPlaneOneHoldsSampleOne) {
    const unsigned char rgb[4 * 2 * 3] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                          13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
    ASSERT_TRUE(CFits::io().write(path("rgb.fits").c_str(), 4, 2, rgb, 3, 8));
    Header cube = readHeader(path("rgb.fits"));
    EXPECT_EQ(cube.naxis, 3);
    EXPECT_EQ(cube.axes[0], 4);
    EXPECT_EQ(cube.axes[1], 2);
    EXPECT_EQ(cube.axes[2], 3);
    EXPECT_EQ(cube.plane1, std::vector<unsigned char>({1, 4, 7, 10, 13, 16, 19, 22}));

    // The same array serves as a grey image; with one plane only its first 8 bytes count.
    ASSERT_TRUE(CFits::io().write(path("grey.fits").c_str(), 4, 2, rgb, 1, 8));
    Header flat = readHeader(path("grey.fits"));
    EXPECT_EQ(flat.naxis, 2);
    EXPECT_EQ(flat.axes[2], 0) << "no NAXIS3";

    // 16-bit samples are stored unsigned: BZERO 32768.
    const uint16_t deep[2] = {40000, 7};
    // FITS has no unsigned 16-bit type, so the file holds the value less 32768: 40000 is stored as
    // 7232 and 7 as -32761. BITPIX therefore still reads 16, and BZERO tells readers to add the
    // offset back.
    ASSERT_TRUE(CFits::io().write(path("deep.fits").c_str(), 2, 1, deep, 1, 16));
    Header unsignedHeader = readHeader(path("deep.fits"));
    EXPECT_EQ(unsignedHeader.bitpix, 16);
    EXPECT_TRUE(unsignedHeader.hasBzero);
    EXPECT_EQ(unsignedHeader.bzero, 32768.0);
}

// Each case breaks one argument and keeps the others good, so a refusal can be put down to that
// one. Two planes are refused although 1, 3, 4 and 5 are written. Bitpix 12 has to be caught by
// write itself, because bitpix2type maps it to TBYTE.
TEST_F(FitsTest, RefusedWritesMakeNoFile) {
    const unsigned char data[64] = {};
    const struct {
        const char* name;
        int width, height;
        const void* data;
        int planes, bitpix;
    } cases[] = {
        {"two_planes.fits", 2, 2, data, 2, 8},    {"no_planes.fits", 2, 2, data, 0, 8},
        {"minus_planes.fits", 2, 2, data, -1, 8}, {"no_data.fits", 2, 2, nullptr, 3, 8},
        {"no_width.fits", 0, 2, data, 1, 8},      {"minus_height.fits", 2, -1, data, 1, 8},
        {"bitpix12.fits", 2, 2, data, 1, 12},
    };
    for (const auto& c : cases) {
        const std::string file = path(c.name);
        EXPECT_FALSE(CFits::io().write(file.c_str(), c.width, c.height, c.data, c.planes, c.bitpix))
            << c.name;
        // The return value alone is not enough: a file created before the arguments were checked
        // would stay behind.
        EXPECT_FALSE(exists(file)) << c.name;
    }
}

std::string contents(const std::string& file) {
    QFile f(QString::fromStdString(file));
    // A file that cannot be opened gives a text that no test writes, so a deleted "kept.fits"
    // fails the comparison.
    if (!f.open(QIODevice::ReadOnly)) return "<missing>";
    return f.readAll().toStdString();
}

void putText(const std::string& file, const char* text) {
    QFile f(QString::fromStdString(file));
    // ASSERT in a helper leaves only the helper; the calling test is marked as failed but runs on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

TEST_F(FitsTest, NamesAreTakenLiterallyAndNothingIsReplaced) {
    const unsigned char data[4] = {9, 8, 7, 6};
    putText(path("kept.fits"), "precious");
    EXPECT_FALSE(CFits::io().write(path("kept.fits").c_str(), 2, 2, data, 1, 8));
    EXPECT_EQ(contents(path("kept.fits")), "precious");

    // A leading "!" names a file of that name; it does not clobber.
    const std::string bang =
        QDir(m_dir.path()).filePath(QStringLiteral("!kept.fits")).toStdString();
    EXPECT_TRUE(CFits::io().write(bang.c_str(), 2, 2, data, 1, 8));
    EXPECT_EQ(contents(path("kept.fits")), "precious");
    EXPECT_TRUE(exists(bang));

    // Brackets are part of the name, not an extension selector.
    EXPECT_TRUE(CFits::io().write(path("cube.fits[1]").c_str(), 2, 2, data, 1, 8));
    EXPECT_TRUE(exists(path("cube.fits[1]")));
    int w, h, p, b;
    Buffer back(CFits::io().read(path("cube.fits[1]").c_str(), &w, &h, &p, &b));
    ASSERT_TRUE(back);
    EXPECT_EQ(std::memcmp(back.get(), data, 4), 0);

    // A URL-like name is a path like any other, here in a missing folder.
    EXPECT_FALSE(CFits::io().write("mem://scratch.fits", 2, 2, data, 1, 8));
    EXPECT_FALSE(QDir(QStringLiteral("mem:")).exists());
}

// Writes an image with CFITSIO directly: `naxis` axes of the given lengths,
// pixels of `type` from `pixels`; optional extra BZERO removal is not done,
// so SHORT_IMG files carry no BZERO.
void writeRaw(const std::string& file, int bitpix, int naxis, long* axes, int type,
              const void* pixels, long long count) {
    int status = 0;
    fitsfile* f = nullptr;
    fits_create_diskfile(&f, file.c_str(), &status);
    fits_create_img(f, bitpix, naxis, axes, &status);
    // Element numbers start at 1, and a count of 0 leaves the pixels unwritten. The cast is needed
    // because CFITSIO takes a non-const pointer.
    if (count > 0) fits_write_img(f, type, 1, count, const_cast<void*>(pixels), &status);
    fits_close_file(f, &status);
    ASSERT_EQ(status, 0) << file;
}

TEST_F(FitsTest, ReadTakesFilesOfOtherWriters) {
    // Signed 16-bit without BZERO: the bit patterns come back as unsigned.
    const short signedSamples[3] = {-25536, 7, -1};
    long flat[2] = {3, 1};
    writeRaw(path("signed16.fits"), SHORT_IMG, 2, flat, TSHORT, signedSamples, 3);
    int w = 0, h = 0, p = -1, b = 0;
    Buffer s(CFits::io().read(path("signed16.fits").c_str(), &w, &h, &p, &b));
    ASSERT_TRUE(s);
    const auto* u = static_cast<const uint16_t*>(s.get());
    EXPECT_EQ(std::vector<uint16_t>(u, u + 3), std::vector<uint16_t>({40000, 7, 65535}));
    EXPECT_EQ(p, 0);
    EXPECT_EQ(b, 16);

    // A cube of two planes: the first plane only, and 2 planes reported.
    const unsigned char twoPlanes[8] = {1, 2, 3, 4, 50, 60, 70, 80};
    long cube[3] = {2, 2, 2};
    writeRaw(path("two.fits"), BYTE_IMG, 3, cube, TBYTE, twoPlanes, 8);
    Buffer first(CFits::io().read(path("two.fits").c_str(), &w, &h, &p, &b));
    ASSERT_TRUE(first);
    EXPECT_EQ(p, 2);
    // Only 4 bytes are compared, the 2 x 2 samples of one plane; the buffer is not expected to
    // hold the second.
    EXPECT_EQ(std::memcmp(first.get(), twoPlanes, 4), 0);
}

// Each file fails in its own way: too few axes, a size the file cannot back, missing data, no FITS
// header, no file. In every case read must return null rather than a partly filled buffer.
TEST_F(FitsTest, DamagedOrForeignFilesReadAsNone) {
    const unsigned char pixels[16] = {};
    long line[1] = {16};
    writeRaw(path("line.fits"), BYTE_IMG, 1, line, TBYTE, pixels, 16);
    // A header block that promises far more pixels than the file holds.
    {
        // A FITS header consists of 80-character cards and is padded with spaces to a multiple of
        // 2880 bytes. The seven cards take 560 bytes and announce 30,000,000,000 samples, with no
        // data after them.
        QByteArray header;
        for (const char* card :
             {"SIMPLE  =                    T", "BITPIX  =                    8",
              "NAXIS   =                    3", "NAXIS1  =               100000",
              "NAXIS2  =               100000", "NAXIS3  =                    3", "END"}) {
            header += QByteArray(card).leftJustified(80, ' ');
        }
        QFile f(QString::fromStdString(path("huge.fits")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(header.leftJustified(2880, ' '));
    }
    // A good file cut in the middle of its data.
    std::vector<unsigned char> big(100 * 100 * 3, 5);
    ASSERT_TRUE(CFits::io().write(path("cut.fits").c_str(), 100, 100, big.data(), 3, 8));
    {
        // The inner scope closes the file, so the new length is in place before read opens it.
        // ReadWrite keeps the content, where WriteOnly would empty it.
        QFile f(QString::fromStdString(path("cut.fits")));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // The full data is 30000 bytes. With a header of one 2880-byte block, 20000 bytes of data
        // remain: two whole planes of 100 x 100, and nothing of the third.
        f.resize(2880 + 20000);
    }
    putText(path("text.fits"), "SIMPLE  = nonsense");
    for (const char* name : {"line.fits", "huge.fits", "cut.fits", "text.fits", "missing.fits"}) {
        int w, h, p, b;
        Buffer none(CFits::io().read(path(name).c_str(), &w, &h, &p, &b));
        EXPECT_FALSE(none) << name;
    }
}

// Unknown values fall back to bytes in both directions: bitpix 12 and 0 give TBYTE, TSTRING gives
// 8. The two mappings are not exact inverses, since TSHORT goes to 16 but 16 goes to TUSHORT.
TEST(FitsMappingTest, DataTypesFollowTheSampleTypes) {
    const struct {
        int bitpix, type, bytes;
    } cases[] = {
        {8, TBYTE, 1},    {16, TUSHORT, 2},  {32, TINT, 4},  {64, TLONGLONG, 8},
        {-32, TFLOAT, 4}, {-64, TDOUBLE, 8}, {12, TBYTE, 1}, {0, TBYTE, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CFits::bitpix2type(c.bitpix), c.type) << c.bitpix;
        EXPECT_EQ(CFits::sampleBytes(c.bitpix), c.bytes) << c.bitpix;
    }
    static_assert(sizeof(int) == 4, "TINT carries the 32-bit samples");
    const struct {
        int type, bitpix;
    } back[] = {{TUSHORT, 16}, {TSHORT, 16},    {TINT, 32},     {TULONG, 32}, {TLONG, 32},
                {TFLOAT, -32}, {TLONGLONG, 64}, {TDOUBLE, -64}, {TBYTE, 8},   {TSTRING, 8}};
    for (const auto& c : back) EXPECT_EQ(CFits::type2bitpix(c.type), c.bitpix) << c.type;
}

// Two planes are included here although CFits::write refuses them; split and merge have no such
// limit.
TEST(FitsPlanesTest, SplitAndMergeHandleAnyPlaneCount) {
    for (int planes = 1; planes <= 6; ++planes) {
        const size_t pixels = 5;
        std::vector<int> interleaved(pixels * planes);
        // Each sample holds its own index, so plane k of pixel i must be i * planes + k: with 3
        // planes, buffer 1 gets 1, 4, 7, 10, 13.
        for (size_t i = 0; i < interleaved.size(); ++i) interleaved[i] = static_cast<int>(i);
        // No sample is -1, so a slot that split leaves unwritten is noticed.
        std::vector<std::vector<int>> buffers(planes, std::vector<int>(pixels, -1));
        std::vector<int*> pointers;
        // The raw pointers stay valid only while the inner vectors are not resized.
        for (auto& b : buffers) pointers.push_back(b.data());
        CFits::split(interleaved.data(), pointers.data(), pixels, planes);
        for (int k = 0; k < planes; ++k) {
            for (size_t i = 0; i < pixels; ++i) {
                ASSERT_EQ(buffers[k][i], static_cast<int>(i * planes + k)) << planes << " planes";
            }
        }
        std::vector<int> merged(interleaved.size(), -1);
        // merge reads the buffers split has just filled, so it must restore the original order
        // exactly.
        CFits::merge(pointers.data(), merged.data(), pixels, planes);
        EXPECT_EQ(merged, interleaved) << planes << " planes";
    }
}

// The fast road of a colour image's split gives the plain one's bytes, for
// every plane, at any length (whole steps of 16 pixels and the rest) and
// from a source at any alignment.
TEST(FitsPlanesTest, TheRgbPlaneRoadGivesThePlainResult) {
    std::vector<uint8_t> source(3 * 1000 + 1);
    // 37 * i alone repeats every 256 bytes; adding i / 7 shifts the pattern, so bytes taken from a
    // wrong place are less likely to match.
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i * 37 + i / 7);
    // The counts lie around the 16-pixel step: none, just under, exact and just over one step,
    // then 47 = 2 * 16 + 15 and 999 = 62 * 16 + 7.
    for (const size_t count : {0, 1, 15, 16, 17, 47, 999}) {
        // An offset of 1 shifts the source off its alignment. The spare byte in source allows for
        // it: the furthest read ends at 1 + 3 * 999 = 2998 of 3001.
        for (const size_t offset : {0, 1}) {
            for (int k = 0; k < 3; ++k) {
                // The extra byte is a guard: if the fast version writes one byte past count, the
                // vectors differ. It also keeps data() pointing at real memory when count is 0.
                std::vector<uint8_t> plain(count + 1, 0xA5);
                std::vector<uint8_t> fast(count + 1, 0xA5);
                takeRgbPlanePlain(source.data() + offset, plain.data(), count, k);
                takeRgbPlane(source.data() + offset, fast.data(), count, k);
                ASSERT_EQ(fast, plain) << count << " pixels from " << offset << ", plane " << k;
            }
        }
    }
}

}  // namespace
