// CUsb's transport on Windows: the Windows layer's device link (the cameras'
// own driver or WinUSB) over the process's system seams, its frame read, and
// the hot-plug watcher, which on Windows is the replug exports' (none runs
// here).
#include "base/load_settings.h"
#include "base/log.h"
#include "settings/implcfg.h"
#include "usb/cusb.h"
#include "usb/frame_assembly.h"
#include "usb/frame_read.h"
#include "usb/hot_plug_watcher.h"
#include "usb/usb_protocol.h"
#include "win/camera_id_forms.h"
#include "win/usb_handle_table.h"
#include "win/utf16.h"
#include "win/win32/win32_services.h"

namespace vandrel {
namespace {

// Multiplies the retry limit of ReadFrame when bridgeFlag_ is set: 2 retries become 6.
constexpr uint32_t kBridgeRetryFactor = 3;

// Each link gets the same process-wide services and handle table.
win::UsbLinkServices LinkServices() {
    win::WinServices& s = win::Win32Services();
    return {s.devices, s.events, s.clock, s.modules, win::ProcessUsbHandleTable()};
}

// The device class's block rules for the Windows frame read.
class DeviceBlocks final : public win::GrabBlocks {
  public:
    explicit DeviceBlocks(CUsb& device) : device_(device) {}
    void Layout(FrameReadContext& ctx) override {
        if (device_.IsBridge())
            Calc2630(ctx);
        else
            CalcPlainLayout(ctx);
    }
    bool OnGrabPacket(FrameReadContext& ctx, uint32_t slot) override {
        return device_.OnGrabPacket(ctx, slot);
    }

  private:
    // Borrowed; ReadFrame keeps this object on its stack for one call.
    CUsb& device_;
};

}  // namespace

// Ignores both arguments; the caller has to cope with a null watcher.
std::unique_ptr<HotPlugWatcher> HotPlugWatcher::Start(Relevant, Notify) {
    return nullptr;
}

// The link is built on the first call and kept, so a later reopen reuses the same normalised path.
// Ids and revision are copied only after a successful open; a failure leaves the earlier values in
// place.
HRESULT CUsb::NewHandle() {
    if (!link_) {
        const win::WideString path = win::NormalizeDeviceId(win::WidenUtf8(identifier_));
        link_ = std::make_unique<win::UsbDeviceLink>(LinkServices(), path, model_ == nullptr,
                                                     bulkEndpoint_);
    }
    const HRESULT hr = link_->NewHandle();
    if (hr < 0) return hr;
    vendorId_ = link_->VendorId();
    productId_ = link_->ProductId();
    revision_ = link_->Revision();
    return S_OK;
}

void CUsb::DelHandle() {
    // Closes the handle but keeps the link object, so link_ being set does not mean that a device
    // is open; Linked() tells that.
    if (link_) link_->DelHandle();
}

uint16_t CUsb::GetRevision() const {
    return link_ ? link_->Revision() : 0;
}

HRESULT CUsb::AllocateTransfers() {
    if (!link_) return E_UNEXPECTED;
    // One more than the transfers in flight: 26 transfers give a budget of 27.
    grab_.retryBudget = static_cast<int32_t>(transferCount_) + 1;
    return link_->AllocateTransfers(transferCount_, transferSize_, HasFlag(MF_EVENT_HARDWARE));
}

void CUsb::ReleaseTransfers() {
    if (link_) link_->ReleaseTransfers();
    // The members that ReadFrame publishes, such as packetCount_, keep their last values until the
    // next frame read.
    grab_.packets = grab_.failedPackets = grab_.frameRetries = 0;
}

void CUsb::SendHostOsVersion() {
    win::SystemInfo& system = win::Win32Services().system;
    auto version = system.RtlVersion();
    if (!version) version = system.ReportedVersion();
    // Major version in the high byte, minor in the low one: 10.0 gives 0x0A00 and 6.1 gives
    // 0x0601. If neither source knows the version, 0 is sent.
    const uint16_t word =
        version ? static_cast<uint16_t>(((version->major & 0xFF) << 8) | (version->minor & 0xFF))
                : 0;
    VLOG_DEBUG("%s: %04hx, %04x", "bOSVer", word, usbproto::kOsTagWindows);
    VenReq({kDirOut, usbproto::kReqHostOs, usbproto::kOsTagWindows, word}, nullptr, 0, nullptr);
}

HRESULT CUsb::SetUpInterface() {
    // Having nothing to set up counts as success.
    if (!link_ || !link_->DriverMode() || HasFlag(MF_USB3)) return S_OK;
    return link_->SetUpDriverInterface();
}

// The result is either a negative HRESULT or the number of bytes moved, so callers test the sign.
// The mutex is recursive: a thread that already holds it may send requests.
int CUsb::ControlTransfer(const VendorRequest& request, void* data, uint16_t length) {
    if (!link_) return E_UNEXPECTED;
    std::lock_guard<std::recursive_mutex> lock(deviceMutex_);
    const win::ControlOutcome outcome = link_->VendorRequest(
        request.direction != kDirOut, request.request, request.value, request.index, data, length);
    if (outcome.hr < 0) {
        // A camera opened with "god" reports the lost device at once.
        if (outcome.deviceLost && settings_ && settings_->god) PostDeviceEvent(outcome.hr);
        return outcome.hr;
    }
    return static_cast<int>(outcome.transferred);
}

int32_t CUsb::ReadFrame(uint8_t* frame, const RunFlag* running, uint32_t transferLength,
                        uint32_t frameLength, uint32_t timeoutMs) {
    // Linked() comes first because it also proves link_ non-null for the slot count. A transfer
    // longer than transferSize_, the size given to AllocateTransfers, is refused.
    if (!Linked() || link_->SlotCount() == 0 || !frame || !running || transferLength == 0 ||
        transferLength > transferSize_)
        return kFrameBadCall;
    FrameReadContext ctx;
    ctx.device = this;
    ctx.data = frame;
    ctx.running = running;
    ctx.transferLength = transferLength;
    ctx.frameLength = frameLength;
    win::GrabSettings settings;
    settings.waitMs = timeoutMs;
    // Read once, so that the test and the minimum below use the same value.
    const uint32_t noPacket = noPacketTimeout_;
    // The rule applies only outside trigger modes. With a time-out of 5000 ms and a no-packet
    // limit of 1000 ms, the wait becomes 1000 ms.
    if (noPacket != 0 && triggerMode_ == 0) {
        settings.noPacketRule = true;
        settings.waitMs = std::min(settings.waitMs, noPacket);
    }
    settings.retryLimit = GetGrabRetries() * (bridgeFlag_ ? kBridgeRetryFactor : 1);
    // kNoGrabDelay means no setting was given, and the default pause of GrabSettings stays.
    if (g_loadSettings.grabDelayMs != kNoGrabDelay)
        settings.submitPauseMs = g_loadSettings.grabDelayMs;
    DeviceBlocks blocks(*this);
    win::WinServices& s = win::Win32Services();
    const int32_t result =
        win::UsbGrabFrame(*link_, s.events, s.clock, blocks, ctx, *running, settings, grab_);
    // Copied after failed reads too, but not after a call refused above.
    packetCount_ = grab_.packets.load();
    badPacketCount_ = grab_.failedPackets.load();
    resyncCount_ = grab_.frameRetries.load();
    return result;
}

// deviceMutex_ is not taken here, unlike in ControlTransfer, so a waiting pipe read does not hold
// it against control requests.
HRESULT CUsb::ReadPipe(uint8_t pipe, void* buffer, uint32_t length, const RunFlag* running) {
    if (!link_) return E_UNEXPECTED;
    return link_->ReadPipe(pipe, buffer, length, running);
}

HRESULT CUsb::WritePipe(uint8_t pipe, const void* buffer, uint32_t length) {
    if (!link_) return E_UNEXPECTED;
    return link_->WritePipe(pipe, buffer, length);
}

}  // namespace vandrel
