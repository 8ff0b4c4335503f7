#pragma once
// Test interface of the simulated USB bus. The simulator is a stand-in for
// libusb-1.0 (same soname); tests that load it instead of the system libusb
// plug simulated cameras, inject faults and read each camera's journal here:
//
//     usbsim::PlugSpec spec;                 // bus 1, address 1, 0x0547:0x1001, revision 0x0100
//     spec.address = 5;
//     usbsim::Device cam = usbsim::Plug(spec);
//     ... drive the library, which sees the camera through libusb ...
//     EXPECT_EQ(cam.Requests(0x87).size(), 1u);
//
// Every call is thread-safe; the library may be running requests meanwhile.
#include <libusb.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sim/usb/bulk_source.h"
#include "sim/usb/camera_core.h"
#include "sim/usb/camera_profile.h"
#include "sim/usb/frame_pattern.h"
#include "sim/usb/frame_stream.h"
#include "sim/usb/journal.h"
#include "sim/usb/sim_export.h"
#include "usb/usb_protocol.h"

namespace vandrel::usbsim {

namespace detail {
struct SimDevice;
}

struct PlugSpec {
    uint8_t bus = 1;
    uint8_t address = 1;
    uint16_t vendorId = usbproto::kVendorId;
    uint16_t productId = 0x1001;
    uint16_t revision = usbproto::kNewFirmwareRevision;  // bcdDevice
    int speed = LIBUSB_SPEED_HIGH;
    std::shared_ptr<CameraProfile> profile;  // null: the generic camera
};

// What the host has done to a device, apart from its requests.
struct HostView {
    bool plugged = false;
    int openHandles = 0;
    bool claimed = false;
    int autoDetach = -1;  // -1: never set
    size_t deviceMemoryBuffers = 0;
    size_t transfersInFlight = 0;  // host transfers submitted to the device, not yet completed
};

// A handle to one plugged (or formerly plugged) device; copies share it.
class VANDREL_USBSIM_API Device {
  public:
    Device() = default;
    explicit Device(std::shared_ptr<detail::SimDevice> device) : device_(std::move(device)) {}

    uint32_t Id() const;
    // Drops the device off the bus: pending transfers end NO_DEVICE, later
    // calls fail with LIBUSB_ERROR_NO_DEVICE, hot-plug departures are queued.
    void Unplug();
    HostView Host() const;

    // Host-side faults: libusb statuses (LIBUSB_ERROR_ACCESS ...) returned by
    // open, claim and reset until cleared with 0.
    void FailOpen(int status);
    void FailClaim(int status);
    void FailReset(int status);
    // libusb_dev_mem_alloc grants memory (default: refused, as without the
    // kernel's support).
    void AllowDeviceMemory(bool allowed);

    // Control-request faults, checked in order of injection.
    void Inject(const ControlFault& fault);
    void ClearFaults();
    // Self-check polls answered "not ready" before the ready answer; kNeverReady.
    void SetSelfCheckPolls(int polls);

    // Bulk IN data and endpoint halts.
    void PushBulk(uint8_t endpoint, BulkChunk chunk);
    void SetBulkSource(uint8_t endpoint, std::shared_ptr<BulkSource> source);
    void StallEndpoint(uint8_t endpoint);
    bool EndpointHalted(uint8_t endpoint) const;
    // The next `count` data blocks of the endpoint go to the second waiting
    // transfer (held until two wait), which completes before the first.
    void ReorderNext(uint8_t endpoint, int count);
    // A hardware event record on the camera's event pipe.
    void PostEvent(uint8_t type, uint32_t payload);

    // Camera state.
    uint16_t PairingWord() const;
    uint16_t MaskWord() const;
    StreamState Stream() const;
    uint16_t ControlRegister(uint16_t reg) const;
    void SetControlRegister(uint16_t reg, uint16_t value);
    std::vector<uint8_t> ReadDefectMemory(size_t offset, size_t length) const;
    void WriteDefectMemory(size_t offset, const std::vector<uint8_t>& bytes);
    // Stores bytes in the firmware flash at `block` (the flash address, in
    // units of 256 bytes), whatever was there.
    void SetFlashBlock(uint16_t block, const std::vector<uint8_t>& bytes);
    std::vector<uint8_t> ReadEeprom(uint16_t address, size_t length) const;
    void WriteEeprom(uint16_t address, const std::vector<uint8_t>& bytes);
    // Anything else: runs `access` on the camera core under the simulator lock.
    void Access(const std::function<void(CameraCore&)>& access) const;

    // The journal.
    std::vector<JournalEntry> Journal() const;
    std::vector<JournalEntry> Requests(uint8_t request) const;  // control requests with this code
    std::vector<uint8_t> RequestCodes() const;  // codes of all control requests, in order
    std::vector<RegisterWrite> RegisterWrites() const;
    void ClearJournal();
    void SetJournalling(bool on);  // off for long benchmarks

  private:
    std::shared_ptr<detail::SimDevice> device_;
};

// Puts a camera on the bus. Devices list in plug order; a bus and address may
// be reused once the device there is unplugged.
VANDREL_USBSIM_API Device Plug(const PlugSpec& spec);
// Puts the camera a host program's list names on the bus as
// VANDREL_USBSIM_CAMERAS does ("Model09", "Model06:pattern",
// "uvc-0547ab01-dralix"): its frames show the scene, or with ":pattern" the
// exact ramp pattern; its journal is off. False (told on stderr) for a name
// that no simulated camera has, or a look it cannot show.
VANDREL_USBSIM_API bool PlugNamed(const std::string& name, uint8_t address,
                                  Device* plugged = nullptr);
// Plugs the cameras of a list as VANDREL_USBSIM_CAMERAS names them
// ("Model09,Model06:pattern"), from address 1 on; what the environment plugs
// at the first libusb_init, for tests of that list.
VANDREL_USBSIM_API void PlugListed(const char* list);
// Unplugs every device and clears the global faults (test set-up).
VANDREL_USBSIM_API void Reset();

// Global faults: libusb_init fails with `status` (0 clears); the next `count`
// libusb_alloc_transfer calls return null.
VANDREL_USBSIM_API void FailInit(int status);
VANDREL_USBSIM_API void FailTransferAllocations(int count);

struct HostStats {
    uint64_t initCalls = 0;
    uint64_t exitCalls = 0;
    size_t liveContexts = 0;
    // Calls that waited while another thread handled events and slept out
    // their own time-out: no round of that thread ended, nor their flag came.
    uint64_t waitsTimedOut = 0;
};
VANDREL_USBSIM_API HostStats Stats();

// Runs `hook` on every thread as it enters libusb_handle_events_* (before it
// looks at the context or its completed flag); an empty hook clears it, as
// Reset does. Tests use it to let another thread's round end exactly between
// a caller's last look at its own state and its wait for events.
VANDREL_USBSIM_API void SetEventEntryHook(std::function<void()> hook);
// True while some thread handles the events of `context` (null: the default
// context).
VANDREL_USBSIM_API bool HandlingEvents(libusb_context* context);

// Resubmission latencies (ns) of transfers resubmitted from their own
// completion callback since the last call (at most the last 65536).
VANDREL_USBSIM_API std::vector<uint32_t> TakeResubmitLatencies();

}  // namespace vandrel::usbsim
