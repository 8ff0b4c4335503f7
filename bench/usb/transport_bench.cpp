// The USB transport through the simulated bus: the cost of one vendor
// request, and bulk payload throughput of the fake host, which must never be
// what limits a later frame-read benchmark.
#include <benchmark/benchmark.h>
#include <libusb.h>

#include <cstring>
#include <memory>
#include <vector>

#include "sim/usb/usbsim.h"
#include "usb/cusb.h"
#include "usb/usb_protocol.h"

namespace vandrel {
namespace {

// Times two paths through CUsb: control requests made one after another, and bulk transfers kept
// in flight by their own callback. Both plug a fresh camera with PlugCamera and open it by this
// id, whose numbers must match the plugged bus, address and product. The bulk path uses the
// device's transfers and buffers directly, and HandleEvents drives it.
constexpr char kId[] = "zx-1-9-1351-4097";  // 0x0547, 0x1001

usbsim::Device PlugCamera() {
    usbsim::Reset();
    usbsim::PlugSpec spec;
    spec.bus = 1;
    spec.address = 9;
    spec.productId = 0x1001;
    usbsim::Device cam = usbsim::Plug(spec);
    cam.SetJournalling(false);
    return cam;
}

void BM_VendorRequestRoundTrip(benchmark::State& state) {
    PlugCamera();
    CUsb device(nullptr, 0x10000, 1, nullptr, nullptr, kId, 4, 0);
    if (device.bOpenUSB(false) < 0) {
        state.SkipWithError("open failed");
        return;
    }
    uint8_t reply[2];
    for (auto _ : state) {
        uint32_t got = 0;
        const HRESULT hr = device.VenReq({kDirIn, usbproto::kReqDeviceValue, 0, 0}, reply, 2, &got);
        benchmark::DoNotOptimize(hr);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VendorRequestRoundTrip);

// Produces every chunk straight into the host's buffer from a ready block.
class PayloadSource : public usbsim::BulkSource {
public:
    explicit PayloadSource(size_t size) : block_(size) {
        // The cast wraps the pattern every 256 bytes. Filling the block once leaves only a memcpy
        // for each chunk.
        for (size_t i = 0; i < size; ++i) block_[i] = static_cast<uint8_t>(i);
    }
    usbsim::BulkFill Fill(uint8_t* buffer, size_t capacity) override {
        const size_t n = std::min(capacity, block_.size());
        std::memcpy(buffer, block_.data(), n);
        return {true, n, false};
    }

private:
    std::vector<uint8_t> block_;
};

// Shared by the benchmark and the callback through user_data, so it must outlive the submitted
// transfers.
struct Stream {
    uint64_t bytes = 0;
    bool running = true;
};

// Counts the bytes that actually arrived, then submits the same transfer again unless the run is
// ending.
void LIBUSB_CALL Resubmit(libusb_transfer* t) {
    auto* s = static_cast<Stream*>(t->user_data);
    s->bytes += static_cast<uint64_t>(t->actual_length);
    if (s->running) libusb_submit_transfer(t);
}

void BM_BulkThroughput(benchmark::State& state) {
    const auto transferSize = static_cast<uint32_t>(state.range(0));
    constexpr uint32_t kInFlight = 4;
    usbsim::Device cam = PlugCamera();
    cam.SetBulkSource(0x81, std::make_shared<PayloadSource>(transferSize));
    CUsb device(nullptr, transferSize, 1, nullptr, nullptr, kId, kInFlight, 0);
    if (device.bOpenUSB(false) < 0) {
        state.SkipWithError("open failed");
        return;
    }
    Stream stream;
    for (uint32_t i = 0; i < kInFlight; ++i) {
        // The last argument, 0, means no timeout in libusb.
        libusb_fill_bulk_transfer(device.Transfer(i), device.Handle(), 0x81,
                                  device.Buffer(i).data(), static_cast<int>(transferSize), Resubmit,
                                  &stream, 0);
        libusb_submit_transfer(device.Transfer(i));
    }
    // An iteration is one round of event handling, not one transfer, so throughput comes from the
    // counted bytes.
    for (auto _ : state) device.HandleEvents(100);
    state.SetBytesProcessed(static_cast<int64_t>(stream.bytes));
    // Cleared before the cancels; otherwise a cancelled transfer's callback would submit it again.
    // The event rounds after them let those callbacks run while the stream and the device still
    // exist.
    stream.running = false;
    for (uint32_t i = 0; i < kInFlight; ++i) libusb_cancel_transfer(device.Transfer(i));
    for (int i = 0; i < 4; ++i) device.HandleEvents(1);
}
BENCHMARK(BM_BulkThroughput)->Arg(0x10000)->Arg(0x80000);

}  // namespace
}  // namespace vandrel
