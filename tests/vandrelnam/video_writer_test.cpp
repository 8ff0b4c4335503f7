// The video writer through its C entries: N frames written give a file a
// reader of its kind finds N frames in, with the written pixels and stamps.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "vandrelnam.h"
#include "video_file_reader.h"

namespace {

using vntest::NumberedFrame;
using vntest::Packed;

class VideoWriterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/vandrelnam-video.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    static bool Exists(const std::string& path) {
        struct stat s;
        return ::stat(path.c_str(), &s) == 0;
    }
    // Writes `count` numbered frames `stepMs` apart from `firstMs` on, then
    // closes the writer.
    static void WaitWritten(HOrvixnamVideo writer, uint32_t count) {
        uint32_t written = 0, dropped = 0;
        for (int i = 0; i < 500 && written + dropped < count; ++i) {
            Vandrelnam_VideoStats(writer, &written, &dropped);
            usleep(2000);
        }
    }
    static void WriteFrames(HOrvixnamVideo writer, int width, int height, int count,
                            uint32_t firstMs, uint32_t stepMs) {
        for (int n = 0; n < count; ++n) {
            const auto frame = NumberedFrame(width, height, n);
            EXPECT_EQ(Vandrelnam_WriteVideo(writer, frame.data(), firstMs + n * stepMs), 0);
            WaitWritten(writer, n + 1);  // paced as a camera would be
        }
        EXPECT_EQ(Vandrelnam_CloseVideo(writer), 0);
    }

    std::string dir_;
};

TEST_F(VideoWriterTest, SerHoldsEveryFramePackedWithItsStamp) {
    const struct {
        int width, height, fps;
        uint32_t firstMs;
    } cases[] = {
        {64, 48, 25, 1000},        // rows without padding
        {63, 31, 0, 5},            // padded rows; fps 0 taken as 25
        {17, 3, -4, 0xFFFFFFF0u},  // a millisecond clock that wraps
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const std::string path = Path("clip.ser");
        HOrvixnamVideo writer =
            Vandrelnam_OpenVideo(c.width, c.height, c.fps, 10000000, 100, path.c_str(), 0);
        ASSERT_NE(writer, nullptr);
        EXPECT_TRUE(Exists(path)) << "the file is made before the open returns";
        constexpr int kFrames = 5;
        WriteFrames(writer, c.width, c.height, kFrames, c.firstMs, 40);
        const vntest::VideoFile file = vntest::ReadSer(path);
        ASSERT_TRUE(file.ok);
        EXPECT_EQ(file.colour, 100);  // RGB, the order of the program's frames
        EXPECT_EQ(file.depth, 8);
        EXPECT_EQ(file.width, c.width);
        EXPECT_EQ(file.height, c.height);
        ASSERT_EQ(file.headerFrames, kFrames);
        for (int n = 0; n < kFrames; ++n) {
            EXPECT_EQ(file.frames[n],
                      Packed(NumberedFrame(c.width, c.height, n), c.width, c.height))
                << "frame " << n;
            // 100 ns ticks, counted from the first frame.
            EXPECT_EQ(file.stamps[n] - file.stamps[0], int64_t{n} * 40 * 10000);
        }
        std::remove(path.c_str());
    }
}

// A recording stopped before its first frame (the record button pressed
// twice, a camera closed at once) is a complete file of no frames.
TEST_F(VideoWriterTest, ASerClosedBeforeItsFirstFrameIsCompleteAndEmpty) {
    const std::string path = Path("empty.ser");
    HOrvixnamVideo writer = Vandrelnam_OpenVideo(64, 48, 25, 10000000, 100, path.c_str(), 0);
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(Vandrelnam_CloseVideo(writer), 0);
    const vntest::VideoFile file = vntest::ReadSer(path);
    ASSERT_TRUE(file.ok);
    EXPECT_EQ(file.headerFrames, 0);
    EXPECT_TRUE(file.frames.empty());
}

TEST_F(VideoWriterTest, Mp4HoldsEveryFrameWithItsStamp) {
    const struct {
        const char* name;
        int width, height, fps;
        int codedWidth, codedHeight;
    } cases[] = {
        {"clip.mp4", 64, 48, 25, 64, 48},
        {"CLIP.MP4", 65, 49, 0, 64, 48},  // odd sizes lose a column and a row; fps 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path(c.name);
        HOrvixnamVideo writer =
            Vandrelnam_OpenVideo(c.width, c.height, c.fps, 10000000, 100, path.c_str(), 0);
        ASSERT_NE(writer, nullptr);
        EXPECT_TRUE(Exists(path));
        constexpr int kFrames = 12;
        WriteFrames(writer, c.width, c.height, kFrames, 777, 33);
        const vntest::VideoFile file = vntest::ReadMp4(path);
        ASSERT_TRUE(file.ok);
        EXPECT_EQ(file.width, c.codedWidth);
        EXPECT_EQ(file.height, c.codedHeight);
        ASSERT_EQ(file.frames.size(), size_t{kFrames});
        for (int n = 0; n < kFrames; ++n) {
            EXPECT_EQ(file.stamps[n] - file.stamps[0], int64_t{n} * 33) << "frame " << n;
            // Lossy: the decoded pixels lie near the written ones.
            const auto written = NumberedFrame(c.width, c.height, n);
            double error = 0;
            for (int y = 0; y < c.codedHeight; ++y)
                for (int x = 0; x < c.codedWidth * 3; ++x)
                    error += std::abs(int(file.frames[n][y * c.codedWidth * 3 + x]) -
                                      int(written[vntest::PaddedRow(c.width) * y + x]));
            EXPECT_LT(error / (c.codedWidth * 3 * c.codedHeight), 6.0) << "frame " << n;
        }
#ifdef VANDREL_FFPROBE
        const std::string command = std::string(VANDREL_FFPROBE) +
                                    " -v error -count_frames -select_streams v:0 -show_entries "
                                    "stream=nb_read_frames,codec_name -of csv=p=0 '" +
                                    path + "'";
        FILE* probe = popen(command.c_str(), "r");
        ASSERT_NE(probe, nullptr);
        char line[128] = {};
        ASSERT_NE(fgets(line, sizeof line, probe), nullptr);
        pclose(probe);
        EXPECT_EQ(std::string(line), "h264," + std::to_string(kFrames) + "\n");
#endif
    }
}

TEST_F(VideoWriterTest, ABadOpenGivesNullAndLeavesNoFile) {
    const struct {
        const char* name;
        int width, height;
        std::string path;
    } cases[] = {
        {"no folder", 64, 48, Path("missing/clip.ser")},
        {"no folder, mp4", 64, 48, Path("missing/clip.mp4")},
        {"no width", 0, 48, Path("zero.ser")},
        {"negative height", 64, -1, Path("negative.ser")},
        {"too small for 4:2:0", 1, 1, Path("tiny.mp4")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Vandrelnam_OpenVideo(c.width, c.height, 25, 10000000, 100, c.path.c_str(), 0),
                  nullptr);
        EXPECT_FALSE(Exists(c.path));
    }
    EXPECT_EQ(Vandrelnam_OpenVideo(64, 48, 25, 10000000, 100, nullptr, 0), nullptr);
    EXPECT_LT(Vandrelnam_WriteVideo(nullptr, "x", 0), 0);
    EXPECT_LT(Vandrelnam_CloseVideo(nullptr), 0);
}

// The program's frames are red first, whichever camera gave them: a red
// frame is red in the file, not blue.
TEST_F(VideoWriterTest, TheProgramsRedFirstFramesKeepTheirColours) {
    constexpr int kWidth = 64, kHeight = 48;
    std::vector<uint8_t> red(vntest::PaddedRow(kWidth) * kHeight, 0);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            uint8_t* p = &red[vntest::PaddedRow(kWidth) * y + 3 * x];
            p[0] = 210;  // red
            p[1] = 40;
            p[2] = 20;  // blue
        }
    for (const char* name : {"red.mp4", "red.ser"}) {
        SCOPED_TRACE(name);
        const std::string path = Path(name);
        HOrvixnamVideo writer =
            Vandrelnam_OpenVideo(kWidth, kHeight, 25, 10000000, 100, path.c_str(), 0);
        ASSERT_NE(writer, nullptr);
        for (int n = 0; n < 3; ++n) {
            ASSERT_EQ(Vandrelnam_WriteVideo(writer, red.data(), 40u * n), 0);
            WaitWritten(writer, n + 1);
        }
        ASSERT_EQ(Vandrelnam_CloseVideo(writer), 0);
        const bool mp4 = std::string(name).find(".mp4") != std::string::npos;
        const vntest::VideoFile file = mp4 ? vntest::ReadMp4(path) : vntest::ReadSer(path);
        ASSERT_TRUE(file.ok);
        ASSERT_EQ(file.frames.size(), 3u);
        if (!mp4) {
            EXPECT_EQ(file.colour, 100);
        }
        // Decoded (MP4) or stored (SER) red first, as written.
        const uint8_t* middle = &file.frames.back()[(kHeight / 2 * kWidth + kWidth / 2) * 3];
        EXPECT_NEAR(middle[0], 210, 8);
        EXPECT_NEAR(middle[1], 40, 8);
        EXPECT_NEAR(middle[2], 20, 8);
    }
}

// An encoder that falls behind for a while costs no frame: the frames wait
// in a queue that grows beyond the first slots.
TEST_F(VideoWriterTest, ABurstLongerThanTheFirstSlotsIsKeptWhole) {
    constexpr int kWidth = 1280, kHeight = 720, kWrites = 24;
    const std::string path = Path("burst.mp4");
    HOrvixnamVideo writer =
        Vandrelnam_OpenVideo(kWidth, kHeight, 25, 10000000, 100, path.c_str(), 0);
    ASSERT_NE(writer, nullptr);
    for (int n = 0; n < kWrites; ++n) {
        const auto frame = NumberedFrame(kWidth, kHeight, n);
        EXPECT_EQ(Vandrelnam_WriteVideo(writer, frame.data(), 20u * n), 0) << "frame " << n;
    }
    uint32_t written = 0, dropped = 0;
    ASSERT_EQ(Vandrelnam_VideoStats(writer, &written, &dropped), 0);
    EXPECT_EQ(dropped, 0u);
    ASSERT_EQ(Vandrelnam_CloseVideo(writer), 0);
    const vntest::VideoFile file = vntest::ReadMp4(path);
    ASSERT_EQ(file.frames.size(), size_t(kWrites));
    for (int n = 0; n < kWrites; ++n) EXPECT_EQ(file.stamps[n], 20 * n) << "frame " << n;
}

// Frames written faster than the encoder takes them for longer than the
// queue's memory allows are dropped, never queued without bound; each write
// is either written or counted dropped.
TEST_F(VideoWriterTest, AFullQueueDropsAndCountsFrames) {
    constexpr int kWidth = 1280, kHeight = 720, kWrites = 200;
    const std::string path = Path("flood.mp4");
    HOrvixnamVideo writer =
        Vandrelnam_OpenVideo(kWidth, kHeight, 25, 10000000, 100, path.c_str(), 0);
    ASSERT_NE(writer, nullptr);
    const auto frame = NumberedFrame(kWidth, kHeight, 1);
    int accepted = 0;
    for (int n = 0; n < kWrites; ++n)
        accepted += Vandrelnam_WriteVideo(writer, frame.data(), n) == 0;
    uint32_t written = 0, dropped = 0;
    ASSERT_EQ(Vandrelnam_VideoStats(writer, &written, &dropped), 0);
    EXPECT_GT(dropped, 0u);
    EXPECT_EQ(dropped, uint32_t(kWrites - accepted));
    ASSERT_EQ(Vandrelnam_CloseVideo(writer), 0);
    EXPECT_EQ(vntest::ReadMp4(path).frames.size(), size_t(accepted));
}

}  // namespace
