// The core's Windows bodies, run under Wine: the settings image against the
// host's bzip2, the settings files, aligned buffers, the processor count and
// the thread ids of log lines.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "base/aligned_buffer.h"
#include "base/clock.h"
#include "base/processors.h"
#include "settings/settings_image.h"
#include "settings/settings_text.h"

namespace vandrel {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are; text mode on Windows would change line ends. A file
// that can't be opened reads as an empty string, which is why the caller checks for empty input
// first.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The image of the reference text is, behind its header, the very stream the
// host's bzip2 makes of it (bzip2 -9): images written by either build read
// in the other.
TEST(WindowsSettingsImage, StreamIsTheHostsBzip2BothWays) {
    const std::string text = ReadBytes(VANDREL_SETTINGS_REFERENCE_TEXT);
    const std::string hostStream = ReadBytes(VANDREL_SETTINGS_REFERENCE_BZ2);
    ASSERT_FALSE(text.empty());
    ASSERT_FALSE(hostStream.empty());

    std::vector<uint8_t> image;
    ASSERT_EQ(EncodeSettingsImage(text, image), S_OK);
    // Must hold before the next line, which steps over the header and would otherwise run past the
    // end of the image.
    ASSERT_GT(image.size(), kSettingsImageHeaderSize);
    EXPECT_EQ(std::string(image.begin() + kSettingsImageHeaderSize, image.end()), hostStream);

    std::string decoded;
    // The other direction: the decoder takes the host's stream without a header and is told the
    // length of the text it should yield.
    ASSERT_TRUE(DecodeSettingsText(reinterpret_cast<const uint8_t*>(hostStream.data()),
                                   static_cast<uint32_t>(hostStream.size()),
                                   static_cast<uint32_t>(text.size()), decoded));
    EXPECT_EQ(decoded, text);
}

// Gives each test an empty folder of its own. The process id in the name keeps runs side by side
// apart, and SetUp clears what an earlier process with the same id may have left.
class WindowsSettingsFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ =
            fs::temp_directory_path() / ("vandrel-files-" + std::to_string(GetCurrentProcessId()));
        fs::remove_all(folder_);
        // create_directories returns true only when it made something, so this also proves that
        // the old folder was gone.
        ASSERT_TRUE(fs::create_directories(folder_));
    }
    void TearDown() override { fs::remove_all(folder_); }
    std::string Path(const char* name) const { return (folder_ / name).string(); }
    size_t Entries() const {
        // A default-made directory_iterator marks the end, so the distance is the number of
        // entries.
        return static_cast<size_t>(std::distance(fs::directory_iterator(folder_), {}));
    }

    fs::path folder_;
};

TEST_F(WindowsSettingsFiles, AWriteReplacesTheFileWholeAndLeavesNothingBeside) {
    const std::string path = Path("camera.ini");
    EXPECT_TRUE(FileMissing(path));
    WriteFileAtomically(path, "a=1\r\nb=2\n");
    EXPECT_FALSE(FileMissing(path));
    EXPECT_EQ(ReadFileText(path), "a=1\r\nb=2\n") << "bytes as written, no text-mode change";
    // Windows' plain rename refuses an existing target; the replacement may not.
    WriteFileAtomically(path, "c=3\n");
    EXPECT_EQ(ReadFileText(path), "c=3\n");
    // Counts the entries of the whole folder, so a leftover would be found under any name.
    EXPECT_EQ(Entries(), 1u) << "no temporary file left";
}

TEST_F(WindowsSettingsFiles, WhatIsNoSettingsFileIsRefused) {
    EXPECT_THROW(ReadFileText(Path("absent.ini")), std::exception);
    EXPECT_THROW(ReadFileText(folder_.string()), std::exception) << "a folder";
    EXPECT_THROW(WriteFileAtomically(folder_.string(), "x"), std::exception) << "a folder";
    EXPECT_THROW(WriteFileAtomically("", "x"), std::exception);

    const std::string large = Path("large.ini");
    // One byte over the limit. The unnamed stream closes at the end of this statement, so the file
    // is complete before it is read.
    std::ofstream(large, std::ios::binary) << std::string(kMaxSettingsFileBytes + 1, 'x');
    EXPECT_THROW(ReadFileText(large), std::exception);
    // A folder can't be read as settings, yet something is there: missing means that the path
    // leads to nothing.
    EXPECT_FALSE(FileMissing(folder_.string()));
}

TEST(WindowsAlignedBuffer, BlocksAreFrameAlignedAndGoBackToTheirOwnRelease) {
    // Zero bytes must still give a block, and one whose first byte can be written. 1023 is a size
    // that is no multiple of an even alignment.
    for (size_t bytes : {size_t{0}, size_t{1}, size_t{1023}, size_t{1 << 20}}) {
        AlignedBuffer buffer = AllocateAligned(bytes);
        ASSERT_NE(buffer, nullptr) << bytes;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.get()) % kFrameAlignment, 0u) << bytes;
        buffer[0] = 1;
        // Touches the last byte asked for; with zero bytes the index would wrap round.
        if (bytes) buffer[bytes - 1] = 2;
    }
}

TEST(WindowsSystemFacts, ProcessorCountAndThreadIdAreTheSystems) {
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    EXPECT_EQ(OnlineProcessorCount(), info.dwNumberOfProcessors);
    EXPECT_EQ(CurrentThreadId(), GetCurrentThreadId());
    DWORD other = 0;
    uint32_t seen = 0;
    // Both variables are captured by reference and read only after join, so the thread has
    // finished writing them.
    std::thread([&] {
        other = GetCurrentThreadId();
        seen = CurrentThreadId();
    }).join();
    EXPECT_EQ(seen, other);
    // The calling thread is still running, so its id can't have been given to the other one.
    EXPECT_NE(seen, CurrentThreadId());
}

}  // namespace
}  // namespace vandrel
