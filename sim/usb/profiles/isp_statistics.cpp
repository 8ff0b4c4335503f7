/*
 * Register windows are turned into clipped pixel areas, and each area into three colour sums that
 * go little-endian into a frame's trailer. WriteIspSums drives the work: IspWindow reads the
 * registers, IspSums pulls the samples row by row through the FrameBytes callback, and PutSums
 * stores the result. The exposure window and the white-balance window take the same path, one
 * after the other.
 */
#include "sim/usb/profiles/isp_statistics.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "sim/usb/camera_core.h"
#include "sim/usb/profiles/sony_sensor.h"
#include "sim/usb/scene/scene_frames.h"

namespace vandrel::usbsim {
namespace {

constexpr uint16_t kExposureWindow[4] = {0x7200, 0x7400, 0x7600, 0x7800};
constexpr uint16_t kWhiteBalanceWindow[4] = {0x3200, 0x3400, 0x3600, 0x3800};
constexpr size_t kExposureSums = 0;
constexpr size_t kWhiteBalanceSums = 24;

// A sample of the frame at the sensor's depth.
uint32_t SensorLevel(const uint8_t* sample, const IspFrame& frame) {
    const uint32_t v = frame.bytesPerSample == 2 ? sample[0] | (uint32_t{sample[1]} << 8) : *sample;
    // An 8-bit 0xFF becomes 0xFF0 and a 16-bit 0xFFFF becomes 0xFFF, so sums from different frame
    // depths share one scale.
    return frame.bits < kIspSensorBits ? v << (kIspSensorBits - frame.bits)
                                       : v >> (frame.bits - kIspSensorBits);
}

void PutSums(uint8_t* out, const int64_t sums[3]) {
    for (int c = 0; c < 3; ++c) PutLittleEndian(out + 8 * c, static_cast<uint64_t>(sums[c]), 8);
}

}  // namespace

IspArea IspWindow(const CameraCore& core, const uint16_t (&registers)[4], const IspFrame& frame) {
    const uint32_t left = core.ControlRegister(registers[0]) * 4u;
    const uint32_t up = core.ControlRegister(registers[1]);
    const uint32_t width = core.ControlRegister(registers[2]) * 4u;
    const uint32_t height = core.ControlRegister(registers[3]);
    IspArea a;
    a.left = std::min(left, frame.width);
    a.right = std::min(left + width, frame.width);
    // Rows counted up from the lower edge, the frame's last row.
    a.bottom = up < frame.height ? frame.height - up : 0;
    // In a frame of 100 rows, up = 10 and height = 30 give bottom 90 and top 60. A window taller
    // than the rows above its lower edge stops at row 0 instead of wrapping.
    a.top = a.bottom > height ? a.bottom - height : 0;
    return a;
}

void IspSums(const FrameBytes& bytes, const IspFrame& frame, const IspArea& area, int64_t sums[3]) {
    std::fill(sums, sums + 3, 0);
    // The sums are already cleared, so this exit still hands back three zeros.
    if (area.Empty() || !bytes) return;
    const uint32_t columns = area.right - area.left;
    std::vector<uint8_t> row(size_t{columns} * frame.bytesPerSample);
    uint64_t total[3] = {}, count[3] = {};
    for (uint32_t y = area.top; y < area.bottom; ++y) {
        const size_t first = (size_t{y} * frame.width + area.left) * frame.bytesPerSample;
        bytes(first, row.data(), row.size());
        for (uint32_t i = 0; i < columns; ++i) {
            const int c = SceneChannelAt(frame.colorOrder, area.left + i, y);
            total[c] += SensorLevel(&row[size_t{i} * frame.bytesPerSample], frame);
            ++count[c];
        }
    }
    // A 2 by 2 area with a single red sample of 100 gives 100 / 1 * 4 = 400 for red. A colour
    // without a sample, as in a one-pixel area, keeps 0.
    const double pixels = double(columns) * double(area.bottom - area.top);
    for (int c = 0; c < 3; ++c)
        if (count[c]) sums[c] = std::llround(double(total[c]) / double(count[c]) * pixels);
}

void WriteIspSums(const CameraCore& core, const FrameBytes& bytes, const IspFrame& frame,
                  uint8_t* trailer) {
    int64_t sums[3];
    IspSums(bytes, frame, IspWindow(core, kExposureWindow, frame), sums);
    PutSums(trailer + kExposureSums, sums);
    IspSums(bytes, frame, IspWindow(core, kWhiteBalanceWindow, frame), sums);
    PutSums(trailer + kWhiteBalanceSums, sums);
}

}  // namespace vandrel::usbsim
