/*
 * Builds and tears down the camera object, hands out its interfaces, and holds the gates in front
 * of the device. The links are raw pointers set after construction, and EnsureOpen refuses to work
 * until both device and pipeline are there. Host memory calls and the settings store share one
 * path: address check, open on demand, then the device. For a network camera the open also passes
 * on two hooks, through which frames are borrowed from the front-buffer ring and given back filled
 * or unused.
 */
#include "api/camera/base_impl.h"

#include "api/models/model_catalog.h"
#include "base/clock.h"
#include "base/log.h"
#include "settings/implcfg.h"
#include "usb/cusb.h"
#include "usb/usb_protocol.h"

namespace vandrel {

// The row's index counts only when it lies below the model's preview count: with 3 previews, 2 is
// kept and 3 falls back to 0.
uint32_t BaseImpl::DefaultResolution() const {
    const OrvixcamModelInfo* model = ModelInfo();
    const std::optional<ModelRow> row = Catalog().RowOf(model);
    if (!row || !model || row->defaultResolution >= model->preview) return 0;
    return row->defaultResolution;
}

BaseImpl::BaseImpl(uint32_t rawBufferSize, const OrvixcamModelInfo* model,
                   std::unique_ptr<Implcfg> cfg)
    : FrontBufferImpl(rawBufferSize, model), cfg_(std::move(cfg)) {
    const uint64_t flags = CameraFlags();
    callbackThreadOption_ = (flags & MF_NETWORK) ? 1 : 0;
    resIndex_ = DefaultResolution();
    // Made only when the model has neither trigger flag; HasTriggerFlag reports its presence.
    if (!(flags & (MF_TRIGGER_SOFT | MF_TRIGGER_EXT)))
        triggerFlag_ = std::make_unique<SignalFlag>(0);
    videoReadPtr_ = &videoRead_;
    stillReadPtr_ = &stillRead_;
}

BaseImpl::~BaseImpl() {
    triggerFlag_.reset();
    waitFlag_.reset();
    callbackFlag_.reset();
    // cfg_ is declared before memory_ and settingsLink_, so implicit member destruction would let
    // it outlive both.
    cfg_.reset();  // the settings store first, then the record
    eventQueue_.clear();
    queues_.FreeAll();
    stillRequests_.clear();
    // The front-buffer ring goes with the FrontBufferImpl part.
}

uint64_t BaseImpl::CameraFlags() const {
    const OrvixcamModelInfo* model = ModelRecord();
    return model ? model->flag : 0;
}

// ---- IUnknown ----

HRESULT BaseImpl::QueryInterface(const Iid& iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Each cast must name the exact interface, because the bases sit at different offsets and the
    // void pointer loses the type. IUnknown shares the ICam pointer.
    if (iid == kIidICam || iid == kIidIUnknown)
        *out = static_cast<ICam*>(this);
    else if (iid == kIidIStillImage)
        *out = static_cast<IStillImage*>(this);
    else if (iid == kIidISerialNumber)
        *out = static_cast<ISerialNumber*>(this);
    else if (iid == kIidIInternal)
        *out = static_cast<IInternal*>(this);
    else if (iid == kIidIPreset)
        *out = static_cast<IPreset*>(this);
    else if (iid == kIidIVersion)
        *out = static_cast<IVersion*>(this);
    else if (iid == kIidIST4)
        *out = static_cast<IST4*>(this);
    else if (iid == kIidIUpdate)
        *out = static_cast<IUpdate*>(this);
    else
        return E_NOINTERFACE;
    return S_OK;
}

// Nothing is counted: the fixed 2 means that Release does not destroy the object.
uint32_t BaseImpl::AddRef() {
    return 2;
}
uint32_t BaseImpl::Release() {
    return 2;
}

// ---- Links ----

void BaseImpl::SetDevice(Cam* device, CUsb* usb) {
    device_ = device;
    usb_ = usb;
}

void BaseImpl::SetPipeline(PipelineOwner* pipeline) {
    pipeline_ = pipeline;
}

void BaseImpl::SetIo(IoLines* io) {
    io_ = io;
}

// ---- Frame statistics ----

HRESULT BaseImpl::get_FrameRate(uint32_t* frames, uint32_t* ms, uint32_t* total) {
    return CFrameCount::get_FrameRate(frames, ms, total);
}

HRESULT BaseImpl::get_FrameStats(uint32_t* frames, uint32_t* ms, uint32_t* totalGrabbed,
                                 uint32_t* delivered, uint32_t* totalDelivered) {
    return CFrameCount::get_FrameStats(frames, ms, totalGrabbed, delivered, totalDelivered);
}

// ---- Stream buffer options ----

namespace {

// The order of the checks decides the answer. With 4 stored and the stream started, 1 is out of
// range, 4 gives S_FALSE, and only 5 gives E_UNEXPECTED.
HRESULT PutDequeLength(int32_t& stored, int32_t length, bool started) {
    if (length < FrontBufferImpl::kMinLength || length > FrontBufferImpl::kMaxLength)
        return E_INVALIDARG;
    if (length == stored) return S_FALSE;
    if (started) return E_UNEXPECTED;
    stored = length;
    return S_OK;
}

}  // namespace

HRESULT BaseImpl::PutFrontendDequeLength(int32_t length) {
    // The ring's length is reached through accessors, so the check works on a copy, written back
    // only on S_OK; S_FALSE is a success code too but changes nothing.
    int32_t stored = FrontendDequeLength();
    const HRESULT hr = PutDequeLength(stored, length, Started());
    if (hr == S_OK) SetFrontendDequeLength(stored);
    return hr;
}

HRESULT BaseImpl::PutBackendDequeLength(int32_t length) {
    return PutDequeLength(backendLength_, length, Started());
}

// ---- Camera memory ----

bool BaseImpl::MemoryAddress(uint32_t address, uint32_t length, uint16_t& device) const {
    // The sum is 64 bits wide so that it cannot wrap: 0xFFFFFFFF + 192 would become 0xBF in 32
    // bits. On USB, address 0xFF00 maps to 0xFFC0, where 64 bytes just fit and 65 are refused.
    const uint64_t first = uint64_t{address} + (usb_ ? kUsbMemoryWindow : 0);
    // The device addresses 16 bits; a window beyond them would wrap onto the
    // camera's own records.
    if (first + length > 0x10000) return false;
    device = static_cast<uint16_t>(first);
    return true;
}

HRESULT BaseImpl::read_EEPROM(uint32_t address, uint8_t* buffer, uint32_t length) {
    if (!buffer) return E_POINTER;
    if (length == 0) return E_INVALIDARG;
    uint16_t deviceAddress = 0;
    if (!MemoryAddress(address, length, deviceAddress)) return E_INVALIDARG;
    // Arguments are checked first, so a bad call never triggers a device open.
    const HRESULT open = EnsureOpen();
    if (open < 0) return open;
    const HRESULT hr = device_->ReadEEPROM(deviceAddress, buffer, length);
    VLOG_DEBUG("%s: addr = 0x%04x, bufferlen = %u, hr = %d", "read_EEPROM", deviceAddress, length,
               static_cast<int>(hr));
    return hr;
}

HRESULT BaseImpl::write_EEPROM(uint32_t address, const uint8_t* buffer, uint32_t length) {
    if (!buffer) return E_POINTER;
    if (length == 0) return E_INVALIDARG;
    uint16_t deviceAddress = 0;
    if (!MemoryAddress(address, length, deviceAddress)) return E_INVALIDARG;
    const HRESULT open = EnsureOpen();
    if (open < 0) return open;
    const HRESULT hr = device_->WriteEEPROM(deviceAddress, buffer, length);
    VLOG_DEBUG("%s: addr = 0x%04x, bufferlen = %u, hr = %d", "write_EEPROM", deviceAddress, length,
               static_cast<int>(hr));
    return hr;
}

// Addresses here are host addresses, so the store gets the same window shift and bounds as a host
// call.
int32_t BaseImpl::CameraMemory::ReadMemory(uint32_t address, void* buffer, uint32_t length) {
    return camera_.read_EEPROM(address, static_cast<uint8_t*>(buffer), length);
}

int32_t BaseImpl::CameraMemory::WriteMemory(uint32_t address, const void* data, uint32_t length) {
    return camera_.write_EEPROM(address, static_cast<const uint8_t*>(data), length);
}

// ---- Device open ----

HRESULT BaseImpl::EnsureOpen() {
    if (!pipeline_ || !device_) return E_UNEXPECTED;
    FrameHooks hooks;
    if (HasModelFlag(MF_NETWORK)) {
        // Both hooks capture this object, so it must outlive their use.
        hooks.source = [this] { return NetworkFrameSource(); };
        hooks.sink = [this](FrameRecord* record, bool good) { NetworkFrameSink(record, good); };
    }
    pipeline_->OpenDevice(hooks);
    const HRESULT open = device_->OpenResult();
    // A failed open leaves lensArmed_ clear, so a later call can still set up the lens.
    if (open < 0 || (cfg_ && cfg_->disableAf) || !HasModelFlag(MF_AUTOFOCUS) || lensArmed_)
        return open;
    // Hardware events of an autofocus camera carry its lens status: the
    // event thread is wanted for them. Done once, as the lens controller is.
    lensArmed_ = true;
    if (HasModelFlag(MF_EVENT_HARDWARE)) {
        eventHardware_ = 1;
        device_->SetHwEvent(kHwEventLensStatus, 1);
    }
    // Without a maker lens_ stays null, and later calls do not look again because lensArmed_ is
    // already set.
    if (const LensMaker make = InstalledLensMaker()) {
        lens_ = make(*this, ModelInfo());
    }
    return open;
}

// Null tells the engine that no slot was free. A slot handed out must come back through
// NetworkFrameSink.
FrameRecord* BaseImpl::NetworkFrameSource() {
    FrontSlot* slot = GetFree(device_->Binning());
    if (!slot) return nullptr;
    pipeline_->FillFrameInfo(*slot);
    return slot;
}

void BaseImpl::NetworkFrameSink(FrameRecord* record, bool good) {
    // The downcast holds because NetworkFrameSource hands out only FrontSlot objects.
    FrontSlot* slot = static_cast<FrontSlot*>(record);
    // A good frame is queued as real-time only when the mode is nonzero and the trigger mode is 0;
    // a bad one returns to the free side undelivered.
    if (good)
        PutFilled(slot, realTime_.load() != 0 && device_->TriggerMode() == 0, ClockGetTime());
    else
        UngetFree(slot);
}

}  // namespace vandrel
