// The filter's own bodies among the camera operations.
#include "dshow/filter/camera_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "fakes/fake_camera.h"
#include "win/utf16.h"

namespace vandrel::dshow {
namespace {

using test::FakeCamera;

// Writes its pause and run entries into the camera's own call log, so that one vector shows their
// order relative to the camera calls between them.
class RecordingPauser : public StreamPauser {
  public:
    explicit RecordingPauser(FakeCamera& camera) : camera_(camera) {}
    bool PauseStreams() override {
        camera_.calls.push_back("pause");
        return answers;
    }
    void ResumeStreams() override { camera_.calls.push_back("run"); }
    // False plays a pause that gets no answer; the attempt is logged all the same.
    bool answers = true;

  private:
    // Held by reference, so the camera must outlive the pauser; the tests declare it first.
    FakeCamera& camera_;
};

TEST(Vignetting, IntegerFormsScaleAndReadBackWhatWasWritten) {
    FakeCamera camera;
    ASSERT_EQ(PutVignetAmountInt(&camera, 100), S_OK);
    // The integer is taken as degrees, turned into radians and scaled by 0.6: 100 becomes about
    // 1.0472.
    EXPECT_NEAR(camera.vignetAmount, 100 * M_PI / 180 * 0.6, 1e-12);
    camera.vignetMidPoint = 0.25;
    int32_t value = -1;
    ASSERT_EQ(GetVignetMidPointInt(&camera, &value), S_OK);
    EXPECT_EQ(value, 100);
    // Every value of the pages' range comes back unchanged.
    for (int32_t v = 0; v <= 1000; ++v) {
        // Scaling to floating point and back can land just below the integer, where plain
        // truncation would give v - 1. Checking all 1001 values catches that for both properties.
        PutVignetAmountInt(&camera, v);
        PutVignetMidPointInt(&camera, v);
        int32_t amount = -1, midPoint = -1;
        GetVignetAmountInt(&camera, &amount);
        GetVignetMidPointInt(&camera, &midPoint);
        ASSERT_EQ(amount, v);
        ASSERT_EQ(midPoint, v);
    }
    EXPECT_EQ(PutVignetAmountInt(nullptr, 1), E_UNEXPECTED);
    EXPECT_EQ(GetVignetMidPointInt(nullptr, &value), E_UNEXPECTED);
    // A null output is accepted when there is a camera, while a null camera is an error.
    EXPECT_EQ(GetVignetAmountInt(&camera, nullptr), S_OK);
}

TEST(PutBitDepth, PausesThePinsOnlyForARealSwitchAndReturnsTheCamerasResult) {
    struct Case {
        const char* what;
        // The fake gives its depth as an HRESULT; 8 and 12 are positive and so count as success
        // codes.
        HRESULT maxBitDepth;
        int32_t current;
        int32_t wanted;
        HRESULT cameraResult;
        HRESULT expected;
        // The whole expected log; an empty one means that neither the pins nor the camera's setter
        // was touched.
        std::vector<std::string> calls;
    };
    const HRESULT refused = static_cast<HRESULT>(0x80070057u);
    // Depth values are compared as low (0) or high (nonzero), so going from 1 to 2 is no switch
    // and pauses nothing. When the camera refuses, "run" must still follow, or the streams would
    // stay paused, and the camera's code is what the caller gets.
    const Case cases[] = {
        {"8-bit camera", 8, 0, 1, S_OK, S_OK, {}},
        {"both high", 12, 1, 2, S_OK, S_OK, {}},
        {"both low", 12, 0, 0, S_OK, S_OK, {}},
        {"switch up", 12, 0, 1, S_OK, S_OK, {"pause", "put_BitDepth 1", "run"}},
        {"switch down", 12, 1, 0, S_OK, S_OK, {"pause", "put_BitDepth 0", "run"}},
        {"camera refuses", 12, 0, 1, refused, refused, {"pause", "put_BitDepth 1", "run"}},
    };
    for (const Case& c : cases) {
        FakeCamera camera;
        RecordingPauser pins(camera);
        camera.maxBitDepth = c.maxBitDepth;
        camera.bitDepth = c.current;
        camera.putBitDepthResult = c.cameraResult;
        EXPECT_EQ(PutBitDepth(&camera, pins, c.wanted), c.expected) << c.what;
        EXPECT_EQ(camera.calls, c.calls) << c.what;
    }
}

TEST(PutBitDepth, APauseWithoutAnswerChangesNothing) {
    FakeCamera camera;
    RecordingPauser pins(camera);
    pins.answers = false;
    EXPECT_EQ(PutBitDepth(&camera, pins, 1), kStreamPauseTimeout);
    // No "run" either: a pause that failed is not undone, and the camera keeps its depth.
    EXPECT_EQ(camera.calls, std::vector<std::string>{"pause"});
    EXPECT_EQ(camera.bitDepth, 0);

    // The log accumulates, so it is emptied before the same check is made for LoadPreset.
    camera.calls.clear();
    EXPECT_EQ(LoadPreset(&camera, pins, 2), kStreamPauseTimeout);
    EXPECT_EQ(camera.calls, std::vector<std::string>{"pause"});
}

TEST(PutBitDepth, FailuresBeforeTheSwitch) {
    FakeCamera camera;
    RecordingPauser pins(camera);
    EXPECT_EQ(PutBitDepth(nullptr, pins, 1), E_UNEXPECTED);
    // The current depth has to be read before a switch can be recognised. If that read fails, its
    // code is returned and the pins are never paused.
    camera.bitDepthResult = E_NOTIMPL;
    EXPECT_EQ(PutBitDepth(&camera, pins, 1), E_NOTIMPL);
    EXPECT_TRUE(camera.calls.empty());
}

// The pause depends on the camera's maximum depth and not on a comparison with the current one,
// since only the preset's index is passed in. An 8-bit camera loads without a pause.
TEST(LoadPreset, PausesThePinsOnDeepCamerasOnly) {
    FakeCamera deep;
    RecordingPauser deepPins(deep);
    EXPECT_EQ(LoadPreset(&deep, deepPins, 3), S_OK);
    EXPECT_EQ(deep.calls, (std::vector<std::string>{"pause", "LoadPreset 3", "run"}));

    FakeCamera shallow;
    RecordingPauser shallowPins(shallow);
    shallow.maxBitDepth = 8;
    EXPECT_EQ(LoadPreset(&shallow, shallowPins, -1), S_OK);
    EXPECT_EQ(shallow.calls, std::vector<std::string>{"LoadPreset -1"});

    // A camera without presets gives the same code as no camera at all.
    shallow.hasPreset = false;
    EXPECT_EQ(LoadPreset(&shallow, shallowPins, 0), E_UNEXPECTED);
    EXPECT_EQ(LoadPreset(nullptr, shallowPins, 0), E_UNEXPECTED);
}

TEST(PutRoi, WhileConnectedTheRegionMovesButKeepsItsSize) {
    struct Case {
        const char* what;
        bool connected;
        bool regionSet;  // a 320 x 240 region in 1280 x 960
        uint32_t x, y, w, h;
        HRESULT expected;
        const char* call;  // null: none
    };
    // Zero width and height ask for the full 1280 x 960. With a 320 x 240 region on a connected
    // pin that would change the size, so it is refused; when the region is already full the call
    // goes through with the full size written out.
    const Case cases[] = {
        {"not connected, any size", false, true, 0, 0, 640, 480, S_OK, "put_Roi 0 0 640 480"},
        {"new offset", true, true, 16, 8, 320, 240, S_OK, "put_Roi 16 8 320 240"},
        {"another size", true, true, 0, 0, 640, 480, E_UNEXPECTED, nullptr},
        {"clear below full size", true, true, 0, 0, 0, 0, E_UNEXPECTED, nullptr},
        {"clear at full size", true, false, 0, 0, 0, 0, S_OK, "put_Roi 0 0 1280 960"},
    };
    for (const Case& c : cases) {
        FakeCamera camera;
        // Sets the starting region without leaving an entry in the call log, which is compared
        // whole below.
        if (c.regionSet) camera.SetRoi(0, 0, {320, 240});
        EXPECT_EQ(PutRoi(&camera, c.connected, c.x, c.y, c.w, c.h), c.expected) << c.what;
        EXPECT_EQ(camera.calls,
                  c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{})
            << c.what;
    }
    FakeCamera failing;
    // While connected the present size must be known to compare with. When it cannot be had, the
    // caller gets E_UNEXPECTED, not the camera's E_FAIL.
    failing.roiResult = E_FAIL;
    EXPECT_EQ(PutRoi(&failing, true, 0, 0, 320, 240), E_UNEXPECTED);
    EXPECT_EQ(PutRoi(nullptr, false, 0, 0, 0, 0), E_UNEXPECTED);
}

TEST(PutESize, AConnectedPreviewKeepsItsOutputSize) {
    FakeCamera camera;
    // Index 1 has another size than the current output, so it is refused before the camera sees
    // any call.
    EXPECT_EQ(PutESize(&camera, true, 1), E_UNEXPECTED);
    EXPECT_TRUE(camera.calls.empty());
    EXPECT_EQ(PutESize(&camera, true, 0), S_OK);  // the current one
    EXPECT_EQ(PutESize(&camera, false, 2), S_OK);
    EXPECT_EQ(camera.calls, (std::vector<std::string>{"put_eSize 0", "put_eSize 2"}));
    // Another index of the same size as the connected output passes.
    camera.resolutions.push_back({320, 240});  // the size of index 2, now current
    EXPECT_EQ(PutESize(&camera, true, 3), S_OK);
    // The list now has four entries, so 7 is outside it; that gives E_INVALIDARG, unlike the
    // E_UNEXPECTED for a wrong size.
    EXPECT_EQ(PutESize(&camera, true, 7), E_INVALIDARG);
    EXPECT_EQ(PutESize(nullptr, false, 0), E_UNEXPECTED);
}

// Two bytes for every character, as a double-byte code page gives.
int DoubleByte(win::WideView text, char* out, size_t room) {
    // Fails as a whole instead of writing a part, so the code under test has to shorten the text
    // itself.
    if (text.size() * 2 > room) return -1;
    for (size_t i = 0; i < text.size(); ++i) {
        // The first byte of a pair has the high bit set and the second has it clear: 'm' gives
        // 0xED 0x6D. Neither is zero for the letters used, so strlen counts both.
        out[2 * i] = static_cast<char>(0x80 | (text[i] & 0x7F));
        out[2 * i + 1] = static_cast<char>(text[i] & 0x7F);
    }
    return static_cast<int>(text.size() * 2);
}

TEST(ModelName, ConvertsWithinTheBufferAndCutsAtACharacter) {
    char buffer[kModelNameBytes + 8];
    // The filler makes a missing terminator or a write past the limit show up.
    std::memset(buffer, '#', sizeof buffer);
    ASSERT_EQ(ModelNameNarrow(win::WidenUtf8("Z1 Pro"), buffer, DoubleByte), S_OK);
    EXPECT_EQ(std::strlen(buffer), 12u);

    // 50 characters need 100 bytes: 31 fit beside the terminator.
    std::memset(buffer, '#', sizeof buffer);
    ASSERT_EQ(ModelNameNarrow(win::WideString(50, win::WCHAR('m')), buffer, DoubleByte), S_OK);
    // 31 pairs make 62 bytes; an even length shows that no half character was left at the end.
    EXPECT_EQ(std::strlen(buffer), 62u);
    // The 8 spare bytes behind the limit are a guard zone, and the first of them must be
    // untouched.
    EXPECT_EQ(buffer[kModelNameBytes], '#');

    EXPECT_EQ(ModelNameNarrow(win::WideView(), buffer, DoubleByte), E_UNEXPECTED);
    EXPECT_EQ(ModelNameNarrow(win::WidenUtf8("x"), nullptr, DoubleByte), E_POINTER);
}

TEST(CameraTimestamp, TickTimeOnlyForHostsNamedSkarvel) {
    struct Case {
        const char* path;
        int32_t expected;
    };
    // Only the part after the last backslash counts, it must begin with the name, and case
    // matters. So a folder of that name, a prefix before it, a lower-case spelling and an empty
    // path all give 1.
    const Case cases[] = {
        {"C:\\Apps\\Skarvel.exe", 0}, {"Skarvel Studio 4.exe", 0},  {"C:\\Skarvel\\host.exe", 1},
        {"MySkarvel.exe", 1},         {"C:\\apps\\skarvel.exe", 1}, {"", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DefaultCameraTimestamp(win::WidenUtf8(c.path)), c.expected) << c.path;
}

}  // namespace
}  // namespace vandrel::dshow
