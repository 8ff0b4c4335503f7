// The pixel-format and bit-depth options are written with the pins paused,
// as put_BitDepth is; other options pass straight to the camera.
#include <gtest/gtest.h>

#include "dshow/filter/camera_rules.h"
#include "fakes/fake_camera.h"

namespace vandrel::dshow::test {
namespace {

// Runs PutOption against a fake camera and a fake pauser that write into one call list, so the
// order of pause, write and resume is checked as a single sequence. Each table row sets whether
// the pause is granted and what the camera answers, then compares the result and the list.
struct OptionCamera : FakeCamera {
    HRESULT put_Option(uint32_t id, int32_t value) override {
        Record("put_Option", id, value);
        return putResult;
    }
    HRESULT putResult = S_OK;
};

struct PinsOf : StreamPauser {
    explicit PinsOf(OptionCamera& camera) : camera(camera) {}
    bool PauseStreams() override {
        camera.calls.push_back("pause");
        return answers;
    }
    void ResumeStreams() override { camera.calls.push_back("run"); }
    // A reference to the row's camera, whose list it shares; the camera must outlive it.
    OptionCamera& camera;
    bool answers = true;
};

TEST(PutOption, FormatAndDepthOptionsPauseThePins) {
    using Calls = std::vector<std::string>;
    const struct {
        uint32_t id;
        bool answers;
        HRESULT cameraResult;
        HRESULT expected;
        Calls calls;
    } cases[] = {
        {VANDRELCAM_OPTION_PIXEL_FORMAT, true, S_OK, S_OK, {"pause", "put_Option 26 4", "run"}},
        {VANDRELCAM_OPTION_BITDEPTH,
         true,
         E_INVALIDARG,
         E_INVALIDARG,
         {"pause", "put_Option 6 4", "run"}},
        {VANDRELCAM_OPTION_PIXEL_FORMAT, false, S_OK, kStreamPauseTimeout, {"pause"}},
        {VANDRELCAM_OPTION_CURVE, true, S_OK, S_OK, {"put_Option 10 4"}},
        {VANDRELCAM_OPTION_LOW_NOISE, false, E_NOTIMPL, E_NOTIMPL, {"put_Option 56 4"}},
    };
    for (const auto& c : cases) {
        OptionCamera camera;
        PinsOf pins(camera);
        pins.answers = c.answers;
        camera.putResult = c.cameraResult;
        // A refused pause ends the call with neither a write nor a resume, while a write that
        // fails after a granted pause is still followed by the resume.
        EXPECT_EQ(PutOption(&camera, pins, c.id, 4), c.expected) << c.id;
        EXPECT_EQ(camera.calls, c.calls) << c.id;
    }
    OptionCamera camera;
    PinsOf pins(camera);
    EXPECT_EQ(PutOption(nullptr, pins, VANDRELCAM_OPTION_PIXEL_FORMAT, 0), E_UNEXPECTED);
    // A null camera is refused before the pins are touched.
    EXPECT_TRUE(camera.calls.empty());
}

}  // namespace
}  // namespace vandrel::dshow::test
