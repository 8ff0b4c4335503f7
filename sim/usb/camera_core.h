#pragma once
// The device side of one simulated camera: the protocol's vendor requests,
// pairing and masking, the control-register file, the memories, the stream
// state, the bulk endpoints' data and the journal. A CameraProfile refines
// it per model. Not thread-safe by itself: the simulator calls it under its
// lock, and tests reach it through usbsim::Device.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sim/usb/bulk_source.h"
#include "sim/usb/camera_profile.h"
#include "sim/usb/journal.h"
#include "sim/usb/sim_export.h"
#include "sim/usb/update_unit.h"

namespace vandrel::usbsim {

using Clock = std::chrono::steady_clock;

// A fault injected into the control requests.
struct ControlFault {
    enum Kind : uint8_t {
        kTimeout,     // no answer: the transfer times out
        kStall,       // the request stalls
        kIoError,     // the transfer ends with LIBUSB_TRANSFER_ERROR
        kDisconnect,  // the device drops off the bus at this request
        kShortReply,  // an IN reply cut to `length` bytes
    };
    Kind kind = kTimeout;
    int request = -1;  // -1: any request
    int skip = 0;      // matching requests let through first
    int count = -1;    // matching requests affected; -1: all
    uint16_t length = 0;
};

struct StreamState {
    bool opened = false;     // 0x87, or legacy mode 1
    bool streaming = false;  // 0x8A, or legacy mode 3
    bool paused = false;     // 0x89
    uint8_t legacyMode = 0;  // last mode of request 0x01
    uint32_t closes = 0;     // 0x88 received
};

struct EndpointData {
    std::deque<BulkChunk> chunks;
    std::shared_ptr<BulkSource> source;
    bool halted = false;
    // Transfers served out of order: while positive, the next data goes to the
    // second waiting transfer (the host holds it until two wait).
    int reorder = 0;
};

// Polls of the self check before the camera reports ready.
constexpr int kNeverReady = -1;

class VANDREL_USBSIM_API CameraCore {
  public:
    CameraCore(uint16_t revision, std::shared_ptr<CameraProfile> profile);
    ~CameraCore();

    // One control request. `data` holds the OUT payload, or receives up to
    // setup.length reply bytes.
    ControlReply HandleControl(const Setup& setup, uint8_t* data);
    // One bulk OUT transfer; false when the endpoint is halted.
    bool HandleBulkOut(uint8_t endpoint, const uint8_t* data, size_t length);
    // A USB port reset: the firmware restarts.
    void HandleReset();
    // Host-side events (open, claim, clear halt ...) for the journal.
    void Record(JournalKind kind, uint8_t endpoint = 0, uint16_t value = 0, uint16_t index = 0);

    uint16_t Revision() const { return revision_; }
    bool NewFirmware() const;
    uint16_t PairingWord() const { return pairingWord_; }
    uint16_t MaskWord() const;
    const StreamState& Stream() const { return stream_; }
    CameraProfile& Profile() { return *profile_; }

    // Register files. Set* writes storage only (no journal, no hooks).
    uint16_t ControlRegister(uint16_t reg) const { return control_[reg]; }
    void SetControlRegister(uint16_t reg, uint16_t value) { control_[reg] = value; }
    uint16_t BridgeRegister(uint16_t reg) const;
    void SetFpgaRegister(uint16_t reg, uint16_t value) { fpga_[reg] = value; }
    // Stores a decoded write, journals it and hands it to the profile.
    void WriteRegister(RegisterSpace space, uint8_t request, uint16_t reg, uint16_t value);
    // Answer of a register read: the profile's, else the stored value.
    uint16_t ReadRegister(RegisterSpace space, uint16_t reg) const;

    std::vector<uint8_t>& Eeprom() { return eeprom_; }
    std::vector<uint8_t>& DefectMemory() { return defect_; }
    std::map<uint16_t, std::vector<uint8_t>>& GammaBlocks() { return gamma_; }
    // The flash memories, the I2C firmware memory and the FPGA programmer.
    UpdateUnit& Update() { return update_; }

    // Identity answers and behaviour switches a profile or test sets.
    struct Settings {
        int selfCheckPolls = 0;        // polls answered "not ready" first; kNeverReady
        uint16_t selfCheckLength = 2;  // 4 for the bridge class
        uint8_t ispVersion = 0;
        std::string firmwareText = "sim-fw";
        std::string hardwareText = "sim-hw";
        uint16_t deviceValue = 0;
        uint8_t fpgaMarker = 8;  // third byte of the FPGA register read
        bool eepromWriteProtected = false;  // EEPROM writes accepted but not stored
        uint8_t eventPipe = 2;              // bulk IN pipe of the hardware event records
        bool legacyFiniOut = false;  // the stream end 0x17 is OUT at every revision (bridge)
    };
    Settings& Config() { return settings_; }

    // Everything else the host told the camera.
    struct Peripherals {
        uint16_t hostOsTag = 0, hostOsVersion = 0;
        uint16_t bridgeFormat = 0, bridgeFormat2 = 0;
        uint16_t clockSelect = 0;
        uint16_t heartbeat = 0;
        uint32_t feeds = 0;
        uint16_t lastFeed = 0;
        uint32_t flushes = 0;
        uint16_t modeWrite = 0;
        std::map<uint16_t, uint8_t> hwEvents;
        std::map<uint8_t, std::pair<uint8_t, uint16_t>> leds;  // LED -> (state, period)
        std::vector<uint8_t> uart;                             // loop-back buffer
        int guideDirection = -1;
        uint32_t guideMs = 0;
        Clock::time_point guideEnd{};
    };
    Peripherals& Io() { return io_; }

    // Bulk endpoints (by address, 0x81 ...). The host is told of every change.
    EndpointData& Endpoint(uint8_t address) { return endpoints_[address]; }
    void PushBulk(uint8_t endpoint, BulkChunk chunk);
    void AttachSource(uint8_t endpoint, std::shared_ptr<BulkSource> source);
    void SetHalted(uint8_t endpoint, bool halted);
    // A hardware event record (type, u32 payload) on the event pipe.
    void PostEventRecord(uint8_t type, uint32_t payload);
    // Whether the host switched the hardware event `id` (0x4000 ...) on.
    bool HwEventOn(uint16_t id) const;
    void SetBulkListener(std::function<void(uint8_t)> listener) {
        bulkListener_ = std::move(listener);
    }

    std::vector<ControlFault>& Faults() { return faults_; }

    const std::vector<JournalEntry>& Journal() const { return journal_; }
    const std::vector<RegisterWrite>& RegisterWrites() const { return writes_; }
    void ClearJournal();
    void SetJournalling(bool on) { journalling_ = on; }

  private:
    struct Handler;
    static const Handler* FindHandler(uint8_t request);
    bool TakeFault(uint8_t request, ControlFault& out);
    JournalEntry& Append(JournalKind kind);
    void SetStreaming(bool on);

    // Requests of the protocol (see the dispatcher table in the .cpp).
    ControlReply LegacyStream(const Setup& s, uint8_t* data);
    ControlReply ReadReg(const Setup& s, uint8_t* data);
    ControlReply WriteReg(const Setup& s, uint8_t* data);
    ControlReply ReadFpga(const Setup& s, uint8_t* data);
    ControlReply IspVersion(const Setup& s, uint8_t* data);
    ControlReply BridgeFormat(const Setup& s, uint8_t* data);
    ControlReply SelfCheck(const Setup& s, uint8_t* data);
    ControlReply LegacyFini(const Setup& s, uint8_t* data);
    ControlReply VersionText(const Setup& s, uint8_t* data);
    ControlReply DefectRead(const Setup& s, uint8_t* data);
    ControlReply DefectWrite(const Setup& s, uint8_t* data);
    ControlReply TripletBlock(const Setup& s, uint8_t* data);
    ControlReply HostOs(const Setup& s, uint8_t* data);
    ControlReply Flush(const Setup& s, uint8_t* data);
    ControlReply DeviceValue(const Setup& s, uint8_t* data);
    ControlReply ModeWrite(const Setup& s, uint8_t* data);
    ControlReply Reset(const Setup& s, uint8_t* data);
    ControlReply FeedPipe(const Setup& s, uint8_t* data);
    ControlReply BulkStop(const Setup& s, uint8_t* data);
    ControlReply BridgeReg(const Setup& s, uint8_t* data);
    ControlReply GuideState(const Setup& s, uint8_t* data);
    ControlReply GuidePulse(const Setup& s, uint8_t* data);
    ControlReply NewFirmwareStream(const Setup& s, uint8_t* data);
    ControlReply SetHeartbeat(const Setup& s, uint8_t* data);
    ControlReply GetHeartbeat(const Setup& s, uint8_t* data);
    ControlReply SetHwEvent(const Setup& s, uint8_t* data);
    ControlReply GetHwEvent(const Setup& s, uint8_t* data);
    ControlReply Gamma(const Setup& s, uint8_t* data);
    ControlReply PairBlock(const Setup& s, uint8_t* data);
    ControlReply UartRead(const Setup& s, uint8_t* data);
    ControlReply UartWrite(const Setup& s, uint8_t* data);
    ControlReply Led(const Setup& s, uint8_t* data);
    ControlReply EepromWrite(const Setup& s, uint8_t* data);
    ControlReply EepromRead(const Setup& s, uint8_t* data);

    uint16_t revision_;
    std::shared_ptr<CameraProfile> profile_;
    uint16_t pairingWord_ = 0;
    int selfChecks_ = 0;
    StreamState stream_;
    std::vector<uint16_t> control_;
    std::map<uint16_t, uint16_t> bridge_;
    std::map<uint16_t, uint16_t> fpga_;
    std::vector<uint8_t> eeprom_;
    std::vector<uint8_t> defect_;
    std::map<uint16_t, std::vector<uint8_t>> gamma_;
    UpdateUnit update_;
    Settings settings_;
    Peripherals io_;
    std::map<uint8_t, EndpointData> endpoints_;
    std::function<void(uint8_t)> bulkListener_;
    std::vector<ControlFault> faults_;
    std::vector<JournalEntry> journal_;
    std::vector<RegisterWrite> writes_;
    uint64_t nextSeq_ = 1;
    uint64_t currentSeq_ = 0;  // the request being handled
    bool journalling_ = true;
};

}  // namespace vandrel::usbsim
