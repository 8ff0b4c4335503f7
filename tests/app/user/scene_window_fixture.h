#pragma once
// The program as a user meets it: the real main window, the real camera
// library on the simulated bus and cameras that look at the built-in scene,
// plugged by name as scripts/run plugs them before the program starts. Tests
// act through the real widgets (a click on a camera's line, keys on a box)
// and read what the live view shows.
#include <QImage>
#include <QLibrary>
#include <string>

#include "camera/base/lib_loader.h"
#include "camera/usb/zx_ucamera.h"
#include "tests/app/user/user_window_fixture.h"
#include "vandrelcam.h"

namespace usertest {

class SceneWindowTest : public UserWindowTest {
  protected:
    // The camera of that name on the bus before the program starts.
    void plug(const std::string& name) {
        ASSERT_TRUE(usbsim::PlugNamed(name, ++m_address)) << name;
    }
    void startProgram() {
        startWindow();
        panel = &ctrlPanel();
    }

    // A click on the first camera's line, as a user opens a camera; the
    // opened USB camera once its first frames are shown.
    ZxUCamera* clickFirstCamera() {
        if (!openCamera(0)) return nullptr;
        auto* camera = dynamic_cast<ZxUCamera*>(panel->camera());
        EXPECT_NE(camera, nullptr) << "no USB camera opened";
        if (!camera) return nullptr;
        EXPECT_TRUE(waitFor([&] { return framesDelivered() >= 2; }, 60000))
            << "no frame within 60 s";
        return camera;
    }

    HVandrelcam handle() const {
        auto* camera = dynamic_cast<ZxUCamera*>(panel->camera());
        return camera ? camera->cameraHandle() : nullptr;
    }
    // Frames the library delivered since streaming (re)started.
    unsigned framesDelivered() const {
        unsigned frames = 0, ms = 0, total = 0;
        if (!handle() || g_lib->Vandrelcam_get_FrameRate(handle(), &frames, &ms, &total) < 0)
            return 0;
        return total;
    }
    // Runs the event loop until `count` more frames came (or `ms` passed).
    bool waitFrames(unsigned count, int ms = 60000) {
        const unsigned until = framesDelivered() + count;
        return waitFor([&] { return framesDelivered() >= until; }, ms);
    }

    // The exposure the library now sets, and whether its automatic exposure
    // found the brightness in its band on the last frame it judged.
    struct Exposure {
        unsigned time = 0;
        unsigned short gain = 0;
        bool operator==(const Exposure& o) const { return time == o.time && gain == o.gain; }
    };
    Exposure exposure() const {
        Exposure e;
        g_lib->Vandrelcam_get_ExpoTime(handle(), &e.time);
        g_lib->Vandrelcam_get_ExpoAGain(handle(), &e.gain);
        return e;
    }
    bool inBand() const {
        int stable = 0;
        return g_lib->Vandrelcam_get_Option(handle(), 0x50, &stable) >= 0 && stable == 1;
    }
    // How automatic exposure settled: the same time and gain for `hold`
    // frames in a row within `bound` + `hold` frames, the loop finding the
    // brightness in its band on the way.
    struct Settling {
        Exposure held;
        int frames = 0;  // until it held still for `hold` frames
        bool settled = false;
        bool inBand = false;
    };
    Settling settleExposure(int hold, int bound) {
        Settling s;
        s.held = exposure();
        int still = 0;
        while (still < hold && s.frames < bound + hold) {
            if (!waitFrames(1, 30000)) break;
            ++s.frames;
            const Exposure now = exposure();
            if (now == s.held) {
                ++still;
                s.inBand |= inBand();
            } else {
                s.held = now;
                still = 0;
                s.inBand = false;
            }
        }
        s.settled = still == hold;
        return s;
    }

    ZxVideoView* liveView() const { return qobject_cast<ZxVideoView*>(window->videoView()); }
    // What the live view shows now, pixel for pixel.
    QImage liveImage() const {
        ZxVideoView* view = liveView();
        return view ? liveFrame(*view).convertToFormat(QImage::Format_RGB32) : QImage();
    }
    // The target automatic exposure brings the exposure rectangle to.
    unsigned short exposureTarget() const {
        using Target = decltype(&Vandrelcam_get_AutoExpoTarget);
        auto get =
            reinterpret_cast<Target>(g_lib->camLib->resolve("Vandrelcam_get_AutoExpoTarget"));
        unsigned short t = 0;
        if (get) get(handle(), &t);
        return t;
    }

    // Mean luma of the picture inside `rect` (right and bottom exclusive).
    static double meanLuma(const QImage& picture, const QRect& rect) {
        const QRect r = rect.intersected(picture.rect());
        double sum = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QRgb c = picture.pixel(x, y);
                sum += 0.299 * qRed(c) + 0.587 * qGreen(c) + 0.114 * qBlue(c);
            }
        return r.isEmpty() ? -1 : sum / (double(r.width()) * r.height());
    }

    ZxCtrlPanel* panel = nullptr;

  private:
    uint8_t m_address = 0;
};

}  // namespace usertest
