// The UVC path: a captured frame's BGRA to RGB888 conversion at 1920 x 1080
// into the frame buffer's 4-byte-padded rows beside OpenCV's cvtColor, and
// the time of one control request (and of one tunnel access, two requests)
// to a simulated UVC camera through libusb.
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "camera/uvc/uvc_camera_control.h"
#include "camera/uvc/uvc_pixel_convert.h"
#include "harness.h"
#include "sim/usb/profiles/uvc_profile.h"
#include "sim/usb/usbsim.h"

namespace vandrel::bench {
namespace {

// Registers a comparison and a report. The comparison feeds one shared source image to
// bgraToRgb888 and to cv::cvtColor, both writing preallocated rows of the same stride, so the
// loops time little but the conversion. The report plugs in a simulated camera, runs batches of
// requests through a UVCCameraControl, unplugs it and returns the mean times as text.
constexpr FrameSize kHd{1920, 1080};
// Capture buffers pad their rows; the frame buffer pads to 4 bytes.
constexpr int kSourceBytesPerRow = 1920 * 4 + 64;
// Rounds the row's bits up to whole 32-bit words: 1920 pixels are 46080 bits, 1440 words, 5760
// bytes. That equals 1920 * 3, so this width gets no padding; 1918 pixels would take 5756 bytes
// for 5754 of data.
constexpr int kRgbBytesPerRow = (24 * 1920 + 31) / 32 * 4;

const std::vector<uint8_t>& Source() {
    return RandomBytes(static_cast<size_t>(kSourceBytesPerRow) * kHd.height, 11);
}

VANDREL_ISP_BENCH(UvcFrames) {
    AddComparison(
        {"UVC frame BGRA -> RGB888", "cv::cvtColor COLOR_BGRA2RGB", kHd, 7.0},
        [](benchmark::State& state) {
            const std::vector<uint8_t>& src = Source();
            std::vector<uint8_t> dst(static_cast<size_t>(kRgbBytesPerRow) * kHd.height);
            for (auto _ : state) {
                bgraToRgb888(src.data(), kSourceBytesPerRow, kHd.width, kHd.height, dst.data(),
                             kRgbBytesPerRow);
                benchmark::ClobberMemory();
            }
        },
        [](benchmark::State& state) {
            const std::vector<uint8_t>& src = Source();
            std::vector<uint8_t> dst(static_cast<size_t>(kRgbBytesPerRow) * kHd.height);
            const cv::Mat in(kHd.height, kHd.width, CV_8UC4, const_cast<uint8_t*>(src.data()),
                             kSourceBytesPerRow);
            // Already has the size and type cvtColor asks for, so it writes into dst. With a
            // mismatch it would allocate a buffer of its own and ignore this stride.
            cv::Mat out(kHd.height, kHd.width, CV_8UC3, dst.data(), kRgbBytesPerRow);
            for (auto _ : state) {
                cv::cvtColor(in, out, cv::COLOR_BGRA2RGB);
                benchmark::ClobberMemory();
            }
        });

    AddReport("UVC control requests on the simulated bus", [] {
        namespace usbsim = vandrel::usbsim;
        usbsim::PlugSpec spec;
        spec.bus = 9;
        spec.address = 9;
        spec.vendorId = 0xAA47;
        spec.productId = 0x2111;
        auto profile = std::make_shared<usbsim::UvcProfile>();
        spec.profile = profile;
        usbsim::Device camera = usbsim::Plug(spec);
        camera.SetJournalling(false);
        profile->SetTunnel(usbsim::UvcTunnel::kDralix);  // before any request: no lock needed yet
        // The ID carries the vendor in its upper 16 bits and the product in the lower 16; it must
        // match the spec plugged above.
        auto control = UVCCameraControl::initWithDeviceID(0xAA472111, makeUvcLibusbTransport());
        constexpr int kRequests = 4000;
        // Mean microseconds per call: one pair of clock readings spans all 4000 calls, so the
        // clock's own cost hardly counts.
        const auto time = [&](auto&& request) {
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < kRequests; ++i) request(i);
            const std::chrono::duration<double, std::micro> took =
                std::chrono::steady_clock::now() - start;
            return took.count() / kRequests;
        };
        int64_t v = 0;
        const double get = time([&](int) { control->getGain(&v); });
        const double set = time([&](int i) { control->setGain(i & 0x3F); });
        // The mean covers both calls together, as the sum is divided by rounds, not by calls.
        const double tunnel = time([&](int i) {
            control->setRoll(i & 0x1F);
            control->getZoom(&v);
        });
        // Asked while the camera is still plugged in; unplugging before the early return covers
        // both outcomes.
        const bool found = control->found();
        camera.Unplug();
        if (!found) return std::string("the simulated camera was not found\n");
        char text[256];
        std::snprintf(text, sizeof text,
                      "GET_CUR of a 2-byte control: %.2f us\nSET_CUR of a 2-byte control: %.2f us\n"
                      "one tunnel read (select, then value): %.2f us\n",
                      get, set, tunnel);
        return std::string(text);
    });
}

}  // namespace
}  // namespace vandrel::bench
