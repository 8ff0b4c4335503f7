/*
 * Plays the device side of a simulated USB camera: control requests are decoded, applied to
 * in-memory state and answered, while bulk data is queued for, or recorded from, the host.
 * HandleControl is the way in for control transfers; it tries injected faults first, then the
 * profile, then the update handler, then a table mapping request codes to member functions.
 * Register handlers meet in WriteRegister and ReadRegister, where the profile can observe a write
 * or supply a read. The self-check request must come before masked register access, because it
 * stores the pairing word from which the mask is computed. Stream requests go through
 * SetStreaming, so the profile hears of real changes only.
 */
#include "sim/usb/camera_core.h"

#include <algorithm>
#include <cstring>

#include "usb/usb_protocol.h"

namespace vandrel::usbsim {

namespace proto = vandrel::usbproto;

namespace {

// One slot for each 16-bit register address, so control_ can be indexed with any uint16_t without
// a bounds check.
constexpr size_t kControlRegisters = 0x10000;
constexpr uint16_t kGuideUnitMs = 30;

// Truncated to 32 bits, so the count wraps after about 49.7 days; an unsigned difference of two
// stamps stays right across one wrap.
uint32_t NowMs() {
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
            .count());
}

// Word-sized answers go out high byte first: 0x1234 is stored as 12 34. Block payloads from the
// host use the opposite order, see LittleWord.
void PutBigEndian(uint8_t* out, uint16_t v) {
    out[0] = static_cast<uint8_t>(v >> 8);
    out[1] = static_cast<uint8_t>(v & 0xFF);
}

// Words inside the register blocks arrive low byte first: 34 12 gives 0x1234.
uint16_t LittleWord(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

bool IsOut(const Setup& s) {
    return !s.IsIn();
}

}  // namespace

BulkSource::~BulkSource() = default;
CameraProfile::~CameraProfile() = default;

// Pairs a request code with the member function that serves it. All handlers share one signature,
// so those that need no data buffer leave that parameter unnamed.
struct CameraCore::Handler {
    uint8_t request;
    ControlReply (CameraCore::*handle)(const Setup&, uint8_t*);
};

// A null profile is replaced by a plain CameraProfile, so the rest of the class can call profile_
// without a null check. Configure runs in the body, after the register, EEPROM and defect memories
// exist and are zeroed, so a profile can fill them.
CameraCore::CameraCore(uint16_t revision, std::shared_ptr<CameraProfile> profile)
    : revision_(revision),
      profile_(profile ? std::move(profile) : std::make_shared<CameraProfile>()),
      control_(kControlRegisters, 0),
      eeprom_(proto::kEepromSize, 0),
      defect_(proto::kDefectMemorySize, 0) {
    profile_->Configure(*this);
}

CameraCore::~CameraCore() = default;

// The threshold revision itself counts as new. The result decides which transfer form
// register-style requests must use and whether the newer stream requests are accepted at all.
bool CameraCore::NewFirmware() const {
    return revision_ >= proto::kNewFirmwareRevision;
}

// Computed from the current pairing word on each call rather than cached, so a self-check with
// another word, or a reset, changes the mask for the very next request.
uint16_t CameraCore::MaskWord() const {
    return proto::MaskingWord(pairingWord_);
}

// Several codes may share one handler; ReadReg, VersionText and NewFirmwareStream then look at the
// request code again to tell them apart. Returns null for an unknown code, which HandleControl
// turns into a stall.
const CameraCore::Handler* CameraCore::FindHandler(uint8_t request) {
    // The vendor requests of the protocol; anything else stalls.
    static const Handler kHandlers[] = {
        {proto::kReqLegacyStream, &CameraCore::LegacyStream},
        {proto::kReqReadReg, &CameraCore::ReadReg},
        {proto::kReqWriteReg, &CameraCore::WriteReg},
        {proto::kReqReadFpga, &CameraCore::ReadFpga},
        {proto::kReqIspVersion, &CameraCore::IspVersion},
        {proto::kReqBridgeFormat, &CameraCore::BridgeFormat},
        {proto::kReqReadRegAlt, &CameraCore::ReadReg},
        {proto::kReqWriteRegAlt, &CameraCore::WriteReg},
        {proto::kReqSelfCheck, &CameraCore::SelfCheck},
        {proto::kReqLegacyFini, &CameraCore::LegacyFini},
        {proto::kReqFwVersion, &CameraCore::VersionText},
        {proto::kReqHwVersion, &CameraCore::VersionText},
        {proto::kReqDefectRead, &CameraCore::DefectRead},
        {proto::kReqDefectWrite, &CameraCore::DefectWrite},
        {proto::kReqTripletBlock, &CameraCore::TripletBlock},
        {proto::kReqHostOs, &CameraCore::HostOs},
        {proto::kReqFlush, &CameraCore::Flush},
        {proto::kReqDeviceValue, &CameraCore::DeviceValue},
        {proto::kReqModeWrite, &CameraCore::ModeWrite},
        {proto::kReqReset, &CameraCore::Reset},
        {proto::kReqFeedPipe, &CameraCore::FeedPipe},
        {proto::kReqBulkStop, &CameraCore::BulkStop},
        {proto::kReqBridgeReg, &CameraCore::BridgeReg},
        {proto::kReqGuideState, &CameraCore::GuideState},
        {proto::kReqGuidePulse + 0, &CameraCore::GuidePulse},
        {proto::kReqGuidePulse + 1, &CameraCore::GuidePulse},
        {proto::kReqGuidePulse + 2, &CameraCore::GuidePulse},
        {proto::kReqGuidePulse + 3, &CameraCore::GuidePulse},
        {proto::kReqNewOpen, &CameraCore::NewFirmwareStream},
        {proto::kReqNewClose, &CameraCore::NewFirmwareStream},
        {proto::kReqPause, &CameraCore::NewFirmwareStream},
        {proto::kReqStreamStart, &CameraCore::NewFirmwareStream},
        {proto::kReqStreamStop, &CameraCore::NewFirmwareStream},
        {proto::kReqSetHeartbeat, &CameraCore::SetHeartbeat},
        {proto::kReqGetHeartbeat, &CameraCore::GetHeartbeat},
        {proto::kReqSetHwEvent, &CameraCore::SetHwEvent},
        {proto::kReqGetHwEvent, &CameraCore::GetHwEvent},
        {proto::kReqGamma, &CameraCore::Gamma},
        {proto::kReqPairBlock, &CameraCore::PairBlock},
        {proto::kReqUartRead, &CameraCore::UartRead},
        {proto::kReqUartWrite, &CameraCore::UartWrite},
        {proto::kReqLed, &CameraCore::Led},
        {proto::kReqEepromWrite, &CameraCore::EepromWrite},
        {proto::kReqEepromRead, &CameraCore::EepromRead},
    };
    for (const Handler& h : kHandlers)
        if (h.request == request) return &h;
    return nullptr;
}

// Picks at most one fault for a request, in list order; a negative request code in an entry
// matches any request. A matching entry with skips left uses one up and lets later entries have
// their turn. With skip 2 and count 1, the first two matching requests pass, the third is faulted
// and the entry is gone.
bool CameraCore::TakeFault(uint8_t request, ControlFault& out) {
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        if (it->request >= 0 && it->request != request) continue;
        if (it->skip > 0) {
            --it->skip;
            continue;
        }
        // Copied before the count is lowered, because the erase below would leave the iterator
        // invalid. An entry whose count starts at 0 or less is not erased here and goes on firing.
        out = *it;
        if (it->count > 0 && --it->count == 0) faults_.erase(it);
        return true;
    }
    return false;
}

// Gives the new entry the next sequence number and a time stamp. Callers fill in the remaining
// fields through the returned reference, before anything else is appended.
JournalEntry& CameraCore::Append(JournalKind kind) {
    journal_.emplace_back();
    JournalEntry& e = journal_.back();
    e.seq = nextSeq_++;
    e.ms = NowMs();
    e.kind = kind;
    return e;
}

// With journalling off this uses up no sequence number, unlike a control request, which advances
// the count either way.
void CameraCore::Record(JournalKind kind, uint8_t endpoint, uint16_t value, uint16_t index) {
    if (!journalling_) return;
    JournalEntry& e = Append(kind);
    e.endpoint = endpoint;
    e.value = value;
    e.index = index;
}

// The sequence counter is left alone, so entries recorded after a clear continue the old numbering
// instead of starting again.
void CameraCore::ClearJournal() {
    journal_.clear();
    writes_.clear();
}

// OUT data is journalled before the request is handled, IN data afterwards, when the handler has
// filled the buffer and any shortening is done. The journal therefore shows what actually crossed
// the bus in each direction.
ControlReply CameraCore::HandleControl(const Setup& setup, uint8_t* data) {
    // Taken before Append advances the counter, so it equals the sequence number of this request's
    // own entry. WriteRegister stamps it on each write, which ties a register write to the request
    // that caused it.
    currentSeq_ = nextSeq_;
    size_t entry = SIZE_MAX;
    if (journalling_) {
        JournalEntry& e = Append(JournalKind::kControl);
        e.requestType = setup.requestType;
        e.request = setup.request;
        e.value = setup.value;
        e.index = setup.index;
        e.length = setup.length;
        if (IsOut(setup)) e.data.assign(data, data + setup.length);
        // The position is remembered instead of a reference, because profile hooks run before the
        // answer is filled in and may add entries of their own.
        entry = journal_.size() - 1;
    } else {
        // Keeps the numbering moving with journalling off, so register writes reported to the
        // profile still carry a distinct number per request.
        ++nextSeq_;
    }

    ControlFault fault;
    // Timeout, stall, I/O error and disconnect replace the handling altogether: no handler runs
    // and the camera's state stays as it was. A short reply differs, since the request is carried
    // out in full and only its answer is cut.
    const bool faulted = TakeFault(setup.request, fault);
    ControlReply reply;
    if (faulted && fault.kind == ControlFault::kTimeout) {
        reply = {Answer::kNoAnswer, 0};
    } else if (faulted && fault.kind == ControlFault::kStall) {
        reply = ControlReply::Stall();
    } else if (faulted && fault.kind == ControlFault::kIoError) {
        reply = {Answer::kError, 0};
    } else if (faulted && fault.kind == ControlFault::kDisconnect) {
        reply = {Answer::kDisconnect, 0};
    } else if ((setup.requestType & 0x60) == 0x20) {
        // Bits 5 and 6 of the request type hold the USB type: 0x20 is class, 0x40 is vendor. A
        // class request has no built-in handler, so it stalls unless the profile takes it.
        if (!profile_->OnClassRequest(*this, setup, data, reply)) reply = ControlReply::Stall();
    } else if ((setup.requestType & 0x60) != 0x40) {
        reply = ControlReply::Stall();  // not a vendor request
    } else if (!profile_->OnVendorRequest(*this, setup, data, reply) &&
               !update_.Handle(setup, data, reply)) {
        // Reached only when both the profile and the update handler declined, so either of them
        // can override a built-in request.
        const Handler* handler = FindHandler(setup.request);
        reply = handler ? (this->*handler->handle)(setup, data) : ControlReply::Stall();
    }
    if (faulted && fault.kind == ControlFault::kShortReply && reply.answer == Answer::kData &&
        setup.IsIn())
        reply.length = std::min(reply.length, fault.length);

    if (entry != SIZE_MAX) {
        JournalEntry& e = journal_[entry];
        e.answer = reply.answer;
        if (setup.IsIn() && reply.answer == Answer::kData) e.data.assign(data, data + reply.length);
    }
    return reply;
}

// False means the endpoint is halted, and the data is then neither accepted nor journalled.
// Accepted data has no effect beyond its journal entry.
bool CameraCore::HandleBulkOut(uint8_t endpoint, const uint8_t* data, size_t length) {
    if (endpoints_[endpoint].halted) return false;
    if (journalling_) {
        JournalEntry& e = Append(JournalKind::kBulkOut);
        e.endpoint = endpoint;
        // The length field saturates at 65535; the data vector still keeps every byte of a longer
        // transfer.
        e.length = static_cast<uint16_t>(std::min<size_t>(length, UINT16_MAX));
        e.data.assign(data, data + length);
    }
    return true;
}

// Forgets the session: pairing word, self-check count and stream state. Registers, EEPROM, defect
// memory and settings survive. The stream state is cleared before the profile is told, so a
// callback already sees a stopped camera.
void CameraCore::HandleReset() {
    pairingWord_ = 0;
    selfChecks_ = 0;
    const bool wasStreaming = stream_.streaming;
    stream_ = StreamState{};
    if (wasStreaming) profile_->OnStreamChange(*this, false);
}

// Repeating the current state does nothing, so a second start or stop causes no second
// notification. The flag changes before the callback runs.
void CameraCore::SetStreaming(bool on) {
    if (stream_.streaming == on) return;
    stream_.streaming = on;
    profile_->OnStreamChange(*this, on);
}

uint16_t CameraCore::BridgeRegister(uint16_t reg) const {
    const auto it = bridge_.find(reg);
    return it == bridge_.end() ? 0 : it->second;
}

// Takes plain, already unmasked numbers. The value is stored before the profile is told, so a hook
// that reads the register back sees the new one. A write to a space other than the three below is
// stored nowhere but still logged and reported.
void CameraCore::WriteRegister(RegisterSpace space, uint8_t request, uint16_t reg, uint16_t value) {
    if (space == RegisterSpace::kControl) control_[reg] = value;
    if (space == RegisterSpace::kBridge) bridge_[reg] = value;
    if (space == RegisterSpace::kFpga) fpga_[reg] = value;
    const RegisterWrite write{currentSeq_, request, space, reg, value};
    if (journalling_) writes_.push_back(write);
    profile_->OnRegisterWrite(*this, write);
}

// The profile has the first say, which lets it compute live values such as a status register.
// Otherwise the stored value is returned, and bridge or FPGA registers that were never written
// read as 0. Sensor reads fall to the default case and so come from the control array.
uint16_t CameraCore::ReadRegister(RegisterSpace space, uint16_t reg) const {
    uint16_t value = 0;
    if (profile_->ReadRegister(*this, space, reg, value)) return value;
    switch (space) {
        case RegisterSpace::kBridge:
            return BridgeRegister(reg);
        case RegisterSpace::kFpga: {
            const auto it = fpga_.find(reg);
            return it == fpga_.end() ? 0 : it->second;
        }
        default:
            return control_[reg];
    }
}

// The chunk is queued before the listener is called, so a listener that looks at the endpoint at
// once finds it there.
void CameraCore::PushBulk(uint8_t endpoint, BulkChunk chunk) {
    endpoints_[endpoint].chunks.push_back(std::move(chunk));
    if (bulkListener_) bulkListener_(endpoint);
}

// Passing null detaches the current source. The old source is told it has no camera before the new
// one is attached, so the two are not bound to the same endpoint together.
void CameraCore::AttachSource(uint8_t endpoint, std::shared_ptr<BulkSource> source) {
    std::shared_ptr<BulkSource>& slot = endpoints_[endpoint].source;
    if (slot) slot->Attach(nullptr);
    slot = std::move(source);
    if (slot) slot->Attach(this);
    if (bulkListener_) bulkListener_(endpoint);
}

// A record is five bytes: the type, then the payload with its low byte first. Payload 0x01020304
// follows the type as 04 03 02 01. Bit 0x80 turns the pipe number into an IN endpoint address, so
// pipe 3 becomes 0x83.
void CameraCore::PostEventRecord(uint8_t type, uint32_t payload) {
    BulkChunk record;
    record.data = {
        type, static_cast<uint8_t>(payload & 0xFF), static_cast<uint8_t>((payload >> 8) & 0xFF),
        static_cast<uint8_t>((payload >> 16) & 0xFF), static_cast<uint8_t>(payload >> 24)};
    PushBulk(static_cast<uint8_t>(0x80 | settings_.eventPipe), std::move(record));
}

// An event that was never set and one set to 0 both count as off.
bool CameraCore::HwEventOn(uint16_t id) const {
    const auto it = io_.hwEvents.find(id);
    return it != io_.hwEvents.end() && it->second != 0;
}

// The listener is told of halting as well as clearing, since both change what a waiting transfer
// can expect.
void CameraCore::SetHalted(uint8_t endpoint, bool halted) {
    endpoints_[endpoint].halted = halted;
    if (bulkListener_) bulkListener_(endpoint);
}

// ---- The requests ---------------------------------------------------------

// Register-style requests are OUT without data on new firmware and an IN of
// one byte before it; the wrong form stalls, so a revision mistake shows.
#define REQUIRE(cond)                              \
    do {                                           \
        if (!(cond)) return ControlReply::Stall(); \
    } while (0)

// The IN form must ask for exactly one byte, because the handlers using this check write only
// data[0] and answer with the requested length.
#define REQUIRE_REGISTER_STYLE(s) \
    REQUIRE(NewFirmware() ? (IsOut(s) && (s).length == 0) : ((s).IsIn() && (s).length == 1))

// The mode is the low byte of the value; the high byte is ignored. Opening does not start the
// stream, and stopping leaves the opened flag set. A mode that matches none of these is still
// recorded and acknowledged.
ControlReply CameraCore::LegacyStream(const Setup& s, uint8_t*) {
    REQUIRE(IsOut(s) && s.index == proto::kLegacyStreamIndex);
    const auto mode = static_cast<uint8_t>(s.value & 0xFF);
    stream_.legacyMode = mode;
    if (mode == proto::kLegacyOpen) stream_.opened = true;
    if (mode == proto::kLegacyRun) SetStreaming(true);
    if (mode == proto::kLegacyStop || mode == proto::kLegacyStopped) SetStreaming(false);
    return ControlReply::Data(0);
}

// One code carries three requests, told apart by direction and length: OUT without data selects
// the clock, IN of 2 bytes reads a masked control register, IN of 3 bytes reads an unmasked sensor
// register. The alternate code supports only the last and stalls on the others.
ControlReply CameraCore::ReadReg(const Setup& s, uint8_t* data) {
    if (IsOut(s)) {
        // Sensor clock select of the models with the 0x12/0x13 register requests.
        REQUIRE(s.request == proto::kReqReadReg && s.length == 0);
        io_.clockSelect = s.index & 3;
        return ControlReply::Data(0);
    }
    if (s.length == 2 && s.request == proto::kReqReadReg) {
        // Control-register read: the value carries the masking word.
        REQUIRE(s.value == MaskWord());
        // XOR with the mask undoes the host's masking: with mask 0x1234, index 0x1235 means
        // register 1. The check above stalls a host whose mask does not match the current pairing
        // word.
        PutBigEndian(data, ReadRegister(RegisterSpace::kControl, s.index ^ MaskWord()));
        return ControlReply::Data(2);
    }
    REQUIRE(s.length == 3 && s.value == 0);
    PutBigEndian(data, ReadRegister(RegisterSpace::kSensor, s.index));
    data[2] = 0;
    return ControlReply::Data(3);
}

// Both register number and value arrive masked, but unlike a read nothing here reveals a wrong
// mask: the write simply lands in another register.
ControlReply CameraCore::WriteReg(const Setup& s, uint8_t* data) {
    REQUIRE_REGISTER_STYLE(s);
    const uint16_t mask = MaskWord();
    WriteRegister(RegisterSpace::kControl, s.request, s.index ^ mask, s.value ^ mask);
    if (s.IsIn()) data[0] = 0;
    return ControlReply::Data(s.length);
}

// The four bytes are the register value, high byte first, then the configured marker and a zero.
// The index is not masked.
ControlReply CameraCore::ReadFpga(const Setup& s, uint8_t* data) {
    REQUIRE(s.IsIn() && s.length == 4);
    PutBigEndian(data, ReadRegister(RegisterSpace::kFpga, s.index));
    data[2] = settings_.fpgaMarker;
    data[3] = 0;
    return ControlReply::Data(4);
}

ControlReply CameraCore::IspVersion(const Setup& s, uint8_t* data) {
    REQUIRE(s.IsIn() && s.length >= 1);
    data[0] = settings_.ispVersion;
    return ControlReply::Data(1);
}

ControlReply CameraCore::BridgeFormat(const Setup& s, uint8_t*) {
    REQUIRE(IsOut(s));
    io_.bridgeFormat = s.value;
    io_.bridgeFormat2 = s.index;
    return ControlReply::Data(0);
}

// The pairing word is taken over on every poll, even one answered as not ready. With
// selfCheckPolls at 2, polls one and two get zeros and the third is ready; kNeverReady keeps the
// camera unready for good. A reset starts the count again.
ControlReply CameraCore::SelfCheck(const Setup& s, uint8_t* data) {
    REQUIRE(s.IsIn() && s.length >= 1);
    pairingWord_ = s.value;
    ++selfChecks_;
    const bool ready =
        settings_.selfCheckPolls != kNeverReady && selfChecks_ > settings_.selfCheckPolls;
    const uint16_t full = std::min(s.length, settings_.selfCheckLength);
    std::memset(data, 0, s.length);
    if (!ready) return ControlReply::Data(std::min<uint16_t>(full, proto::kSelfCheckLength));
    data[0] = proto::kSelfCheckReady;
    // Needs room for bytes 2 and 3, so a shorter reply leaves the challenge unanswered. Index
    // 0x1234 is answered with its complement 0xEDCB, sent as ED CB.
    if (full >= 4)
        PutBigEndian(data + 2, static_cast<uint16_t>(~s.index));  // answer to the bridge challenge
    return ControlReply::Data(full);
}

// Older revisions end the stream with an IN of two zero bytes, later ones with an OUT without
// data; the legacyFiniOut setting forces the second form on an old revision. The wrong form stalls
// before the stream is touched.
ControlReply CameraCore::LegacyFini(const Setup& s, uint8_t* data) {
    if (revision_ <= proto::kLegacyFiniInUpToRevision && !settings_.legacyFiniOut) {
        REQUIRE(s.IsIn() && s.length == 2);
        data[0] = data[1] = 0;
    } else {
        REQUIRE(IsOut(s) && s.length == 0);
    }
    SetStreaming(false);
    return ControlReply::Data(s.length);
}

ControlReply CameraCore::VersionText(const Setup& s, uint8_t* data) {
    REQUIRE(s.IsIn());
    const std::string& text =
        s.request == proto::kReqFwVersion ? settings_.firmwareText : settings_.hardwareText;
    // The shortest of the text, the protocol's limit and the host's request wins. No terminator or
    // padding is added, so the host must go by the reply length.
    const auto n =
        static_cast<uint16_t>(std::min<size_t>({text.size(), proto::kVersionTextLength, s.length}));
    std::memcpy(data, text.data(), n);
    return ControlReply::Data(n);
}

// Value holds the low and index the high 16 bits of the offset: value 0x0010 with index 1 is
// 0x10010. A range that runs past the end of the memory stalls as a whole instead of being cut
// short.
ControlReply CameraCore::DefectRead(const Setup& s, uint8_t* data) {
    const size_t offset = s.value | (static_cast<size_t>(s.index) << 16);
    REQUIRE(s.IsIn() && s.length <= proto::kDefectChunkMax && offset + s.length <= defect_.size());
    std::memcpy(data, defect_.data() + offset, s.length);
    return ControlReply::Data(s.length);
}

// Uses the same offset split and limits as DefectRead, checked before any byte is changed, so a
// stalled write leaves the memory as it was.
ControlReply CameraCore::DefectWrite(const Setup& s, uint8_t* data) {
    const size_t offset = s.value | (static_cast<size_t>(s.index) << 16);
    REQUIRE(IsOut(s) && s.length <= proto::kDefectChunkMax && offset + s.length <= defect_.size());
    std::memcpy(defect_.data() + offset, data, s.length);
    return ControlReply::Data(s.length);
}

// Each entry is three little-endian words: tag, register, value. BA 02 10 00 34 12 writes 0x1234
// to register 0x0010. Numbers are not masked here, unlike WriteReg, and entries with another tag
// are passed over without waiting.
ControlReply CameraCore::TripletBlock(const Setup& s, uint8_t* data) {
    constexpr uint16_t kWriteTag = 0x02BA;
    REQUIRE(IsOut(s) && s.length % 6 == 0);
    for (uint16_t i = 0; i < s.length; i += 6) {
        const uint16_t tag = LittleWord(data + i);
        if (tag == kWriteTag)
            WriteRegister(RegisterSpace::kControl, s.request, LittleWord(data + i + 2),
                          LittleWord(data + i + 4));
        // Pause entries (0xFFFF, 0xFFFF, ms) only pace the camera.
    }
    return ControlReply::Data(s.length);
}

ControlReply CameraCore::HostOs(const Setup& s, uint8_t*) {
    REQUIRE(IsOut(s));
    io_.hostOsTag = s.value;
    io_.hostOsVersion = s.index;
    return ControlReply::Data(0);
}

ControlReply CameraCore::Flush(const Setup& s, uint8_t* data) {
    REQUIRE_REGISTER_STYLE(s);
    ++io_.flushes;
    if (s.IsIn()) data[0] = 0;
    return ControlReply::Data(s.length);
}

ControlReply CameraCore::DeviceValue(const Setup& s, uint8_t* data) {
    REQUIRE(s.IsIn() && s.length >= 2);
    PutBigEndian(data, settings_.deviceValue);
    return ControlReply::Data(2);
}

// Only the value is unmasked and kept; the index is ignored. It is held apart from the registers,
// so it adds no register write and does not reach the profile's write hook.
ControlReply CameraCore::ModeWrite(const Setup& s, uint8_t* data) {
    REQUIRE_REGISTER_STYLE(s);
    io_.modeWrite = s.value ^ MaskWord();
    if (s.IsIn()) data[0] = 0;
    return ControlReply::Data(s.length);
}

// Also drops the pairing word, so the host has to repeat the self-check before its former mask is
// valid again.
ControlReply CameraCore::Reset(const Setup& s, uint8_t*) {
    REQUIRE(IsOut(s));
    HandleReset();
    return ControlReply::Data(0);
}

ControlReply CameraCore::FeedPipe(const Setup& s, uint8_t*) {
    REQUIRE(IsOut(s));
    ++io_.feeds;
    io_.lastFeed = s.value;
    // A wake record on the event pipe lets a read blocked there return.
    if (s.value == settings_.eventPipe) PostEventRecord(proto::kEventWake, 0);
    return ControlReply::Data(0);
}

// Only reports: 1 when no stream is running, 0 while one is. The stream itself is stopped by other
// requests.
ControlReply CameraCore::BulkStop(const Setup& s, uint8_t* data) {
    REQUIRE(s.IsIn() && s.length >= 1);
    data[0] = stream_.streaming ? 0 : 1;
    return ControlReply::Data(1);
}

ControlReply CameraCore::BridgeReg(const Setup& s, uint8_t*) {
    REQUIRE(IsOut(s));
    WriteRegister(RegisterSpace::kBridge, s.request, s.index, s.value);
    return ControlReply::Data(0);
}

// No timer runs for a pulse; its end time is compared with the clock when asked, so the state
// falls back to 0 by itself.
ControlReply CameraCore::GuideState(const Setup& s, uint8_t* data) {
    REQUIRE(s.IsIn() && s.length >= 1);
    data[0] = Clock::now() < io_.guideEnd ? 1 : 0;
    return ControlReply::Data(1);
}

// The direction, 0 to 3, is the distance from the first pulse code. The duration is split into 30
// ms units in the value and a remainder in the index: value 33 and index 10 give 1000 ms. A new
// pulse replaces the end time of one still running.
ControlReply CameraCore::GuidePulse(const Setup& s, uint8_t*) {
    REQUIRE(IsOut(s));
    io_.guideDirection = s.request - proto::kReqGuidePulse;
    io_.guideMs = static_cast<uint32_t>(s.value) * kGuideUnitMs + s.index;
    io_.guideEnd = Clock::now() + std::chrono::milliseconds(io_.guideMs);
    return ControlReply::Data(0);
}

// Stalls on older firmware, whose streams are driven by LegacyStream and LegacyFini. Pausing sets
// a flag only, so the camera still counts as streaming and the profile is not told. Closing also
// stops a running stream.
ControlReply CameraCore::NewFirmwareStream(const Setup& s, uint8_t*) {
    REQUIRE(NewFirmware() && IsOut(s));
    switch (s.request) {
        case proto::kReqNewOpen:
            stream_.opened = true;
            break;
        case proto::kReqNewClose:
            stream_.opened = false;
            ++stream_.closes;
            SetStreaming(false);
            break;
        case proto::kReqPause:
            stream_.paused = s.value != 0;
            break;
        case proto::kReqStreamStart:
            SetStreaming(true);
            break;
        default:
            SetStreaming(false);
            break;
    }
    return ControlReply::Data(0);
}

ControlReply CameraCore::SetHeartbeat(const Setup& s, uint8_t*) {
    REQUIRE(IsOut(s));
    io_.heartbeat = s.value;
    return ControlReply::Data(0);
}

ControlReply CameraCore::GetHeartbeat(const Setup& s, uint8_t* data) {
    REQUIRE(s.IsIn() && s.length >= 2);
    PutBigEndian(data, io_.heartbeat);
    return ControlReply::Data(2);
}

// Event number and state both arrive masked. Only the low byte of the unmasked state is kept, so
// 0x0100 would count as off.
ControlReply CameraCore::SetHwEvent(const Setup& s, uint8_t*) {
    REQUIRE(IsOut(s));
    io_.hwEvents[s.index ^ MaskWord()] = static_cast<uint8_t>((s.value ^ MaskWord()) & 0xFF);
    return ControlReply::Data(0);
}

// Only the index is unmasked, and the answer is sent plain. An event that was never set reads as
// 0, and the lookup adds no entry for it.
ControlReply CameraCore::GetHwEvent(const Setup& s, uint8_t* data) {
    REQUIRE(s.IsIn() && s.length >= 1);
    const auto it = io_.hwEvents.find(s.index ^ MaskWord());
    data[0] = it == io_.hwEvents.end() ? 0 : it->second;
    return ControlReply::Data(1);
}

// Each index holds one block, replaced as a whole, so a shorter block leaves nothing of the
// previous one behind.
ControlReply CameraCore::Gamma(const Setup& s, uint8_t* data) {
    REQUIRE(IsOut(s) && s.length <= proto::kGammaBlockBytes);
    gamma_[s.index].assign(data, data + s.length);
    return ControlReply::Data(s.length);
}

// Like TripletBlock but without tags, so each 4-byte entry is a write: 10 00 34 12 puts 0x1234
// into register 0x0010. The words are little-endian and not masked.
ControlReply CameraCore::PairBlock(const Setup& s, uint8_t* data) {
    REQUIRE(IsOut(s) && s.length % 4 == 0);
    for (uint16_t i = 0; i < s.length; i += 4)
        WriteRegister(RegisterSpace::kControl, s.request, LittleWord(data + i),
                      LittleWord(data + i + 2));
    return ControlReply::Data(s.length);
}

// Reading consumes: the bytes returned are removed from the front of the buffer, and the rest wait
// for the next read. An empty buffer gives a zero-length reply, not a stall.
ControlReply CameraCore::UartRead(const Setup& s, uint8_t* data) {
    REQUIRE(s.IsIn());
    const auto n = static_cast<uint16_t>(std::min<size_t>(io_.uart.size(), s.length));
    std::copy_n(io_.uart.begin(), n, data);
    io_.uart.erase(io_.uart.begin(), io_.uart.begin() + n);
    return ControlReply::Data(n);
}

// Appends to the same buffer UartRead drains, so the port acts as a loopback and returns written
// bytes in order.
ControlReply CameraCore::UartWrite(const Setup& s, uint8_t* data) {
    REQUIRE(IsOut(s));
    io_.uart.insert(io_.uart.end(), data, data + s.length);
    return ControlReply::Data(s.length);
}

ControlReply CameraCore::Led(const Setup& s, uint8_t*) {
    REQUIRE(IsOut(s));
    // The high byte of the index picks the LED and the low byte is stored with the value: index
    // 0x0201 and value 5 set LED 2 to {1, 5}.
    io_.leds[static_cast<uint8_t>(s.index >> 8)] = {static_cast<uint8_t>(s.index & 0xFF), s.value};
    return ControlReply::Data(0);
}

ControlReply CameraCore::EepromWrite(const Setup& s, uint8_t* data) {
    REQUIRE(IsOut(s) && static_cast<size_t>(s.value) + s.length <= eeprom_.size());
    // A protected EEPROM still acknowledges the full length, so the host notices the lost write
    // only by reading back.
    if (!settings_.eepromWriteProtected) std::memcpy(eeprom_.data() + s.value, data, s.length);
    return ControlReply::Data(s.length);
}

// The value is the byte address. The sum is formed in size_t, so an address near 0xFFFF cannot
// wrap round and pass the check.
ControlReply CameraCore::EepromRead(const Setup& s, uint8_t* data) {
    REQUIRE(s.IsIn() && static_cast<size_t>(s.value) + s.length <= eeprom_.size());
    std::memcpy(data, eeprom_.data() + s.value, s.length);
    return ControlReply::Data(s.length);
}

#undef REQUIRE_REGISTER_STYLE
#undef REQUIRE

}  // namespace vandrel::usbsim
