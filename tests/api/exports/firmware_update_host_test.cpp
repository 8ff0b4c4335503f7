// The firmware update as a host program runs it: the shared library loaded by
// name finds the key-stream setting beside itself and updates the simulated
// Model09 with its real pauses.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "settings/firmware/scramble_key.h"
#include "support/temp_dir.h"
#include "support/update_files.h"
#include "tests/api/loaded_library.h"
#include "tests/api/update_fixture.h"

namespace vandrel::test {
namespace {

// The setting as the build placed it beside the library.
ScrambleKey KeyBesideTheLibrary() {
    std::string path = VANDRELCAM_SO_PATH;
    path = path.substr(0, path.rfind('/') + 1) + kScrambleKeyFileName;
    std::ifstream file(path);
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    const std::optional<ScrambleKey> key = ParseScrambleKey(text);
    if (!key) throw std::runtime_error("no key file beside the library: " + path);
    return *key;
}

TEST(FirmwareUpdateLoadedLibrary, UpdatesAModelWithTheKeyBesideTheLibrary) {
    UpdateKeyScope noVariable("");  // the key file decides
    LoadedLibrary library;
    ASSERT_TRUE(library.Loaded()) << dlerror();
    auto update = VANDREL_EXPORT(library, Vandrelcam_Update);
    ASSERT_NE(update, nullptr);

    usbsim::Device cam = PlugModel09();
    TempDir dir;
    const std::vector<uint8_t> image = PatternBytes(5000, 31);
    const std::string path = dir.File("update.bin");
    WriteBytes(path, MakeUpdateFile("MODEL: VandrelXC0120\nFIRMWARE: 1.0.0 0 5000\n", image,
                                    KeyBesideTheLibrary()));
    std::vector<unsigned> percents;
    ASSERT_EQ(update("zx-1-9-1351-16529", path.c_str(), &RecordPercent, &percents), S_OK);
    std::vector<uint8_t> flash;
    cam.Access(
        [&](usbsim::CameraCore& core) { flash = core.Update().FirmwareFlash().Read(0, 5000); });
    EXPECT_EQ(flash, image);
    ASSERT_FALSE(percents.empty());
    EXPECT_EQ(percents.back(), 100u);

    // A file scrambled with another key is refused before the camera is written.
    const std::string other = dir.File("other.bin");
    WriteBytes(other, MakeUpdateFile("MODEL: VandrelXC0120\nFIRMWARE: 1.0.0 0 5000\n", image,
                                     UpdateTestKey()));
    EXPECT_EQ(update("zx-1-9-1351-16529", other.c_str(), nullptr, nullptr), E_INVALIDARG);
    usbsim::Reset();
}

}  // namespace
}  // namespace vandrel::test
