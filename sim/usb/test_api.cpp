/*
 * Implements the calls with which tests steer and inspect the simulator. Apart from Device::Id,
 * each entry point holds the one host mutex for its whole run, so it sees and changes host and
 * device state as a single step. The free functions act on the shared host state, while the Device
 * methods mostly forward to the core of their own device. Lists such as the journal are returned
 * as copies, which stay valid after the lock is released.
 */
#include <algorithm>

#include "sim/usb/config_descriptor.h"
#include "sim/usb/host_state.h"
#include "sim/usb/usbsim.h"

namespace vandrel::usbsim {

using detail::State;

namespace {

// The caller must keep the returned lock in a named variable; a discarded temporary would release
// the mutex at once.
std::unique_lock<std::mutex> Locked() {
    return std::unique_lock<std::mutex>(State().mutex);
}

// Builds the device descriptor from the plug spec. The version is binary-coded decimal: 0x0300
// from SuperSpeed upwards, 0x0200 below. The product string index stays 0, which in USB means no
// string, when there is no profile or its product name is empty.
libusb_device_descriptor DescriptorFor(const PlugSpec& spec) {
    libusb_device_descriptor d{};
    d.bLength = LIBUSB_DT_DEVICE_SIZE;
    d.bDescriptorType = LIBUSB_DT_DEVICE;
    d.bcdUSB = spec.speed >= LIBUSB_SPEED_SUPER ? 0x0300 : 0x0200;
    d.bDeviceClass = LIBUSB_CLASS_VENDOR_SPEC;
    d.bMaxPacketSize0 = 64;
    d.idVendor = spec.vendorId;
    d.idProduct = spec.productId;
    d.bcdDevice = spec.revision;
    d.bNumConfigurations = 1;
    if (spec.profile && !spec.profile->ProductString().empty())
        d.iProduct = detail::kProductStringIndex;
    return d;
}

}  // namespace

Device Plug(const PlugSpec& spec) {
    auto lock = Locked();
    return Device(
        detail::PlugLocked(spec.bus, spec.address, spec.speed, DescriptorFor(spec), spec.profile));
}

// Unplugs the devices and clears the faults and the hook set through the functions below. The init
// and exit counts and the recorded latencies are not reset here, so a test that relies on them
// should compare against a value read earlier.
void Reset() {
    auto lock = Locked();
    // The loop runs over a copy, so it does not depend on what unplugging does to the list itself.
    const auto plugged = State().plugged;
    for (const auto& device : plugged) detail::UnplugLocked(device);
    State().initStatus = 0;
    State().failAllocations = 0;
    State().entryHook.reset();
    State().entryHookSet = false;
}

// The status lives in the shared host state, not in a device, and goes back to 0 in Reset.
void FailInit(int status) {
    auto lock = Locked();
    State().initStatus = status;
}

void FailTransferAllocations(int count) {
    auto lock = Locked();
    State().failAllocations = count;
}

// All four values are read under one lock, so they describe the same moment.
HostStats Stats() {
    auto lock = Locked();
    return {State().initCalls, State().exitCalls, State().contexts.size(), State().waitsTimedOut};
}

void SetEventEntryHook(std::function<void()> hook) {
    auto lock = Locked();
    // An empty function removes the hook. The shared pointer lets a holder of a copy finish with
    // the old hook after it has been replaced.
    State().entryHook =
        hook ? std::make_shared<const std::function<void()>>(std::move(hook)) : nullptr;
    // The flag mirrors whether the pointer is set, so the two must change together under the lock,
    // as they also do in Reset.
    State().entryHookSet = State().entryHook != nullptr;
}

bool HandlingEvents(libusb_context* context) {
    auto lock = Locked();
    // A null context means the default one, as in libusb itself; if there is no default context
    // the answer is false.
    libusb_context* c = context ? context : State().defaultContext;
    return c && c->handlerActive;
}

std::vector<uint32_t> TakeResubmitLatencies() {
    auto lock = Locked();
    detail::LatencyRing& ring = State().resubmitLatency;
    // The limit keeps the copy inside the array should the count have run past the capacity.
    // Values come out in slot order, which need not be the order of time.
    const size_t n = std::min(ring.count, detail::LatencyRing::kCapacity);
    std::vector<uint32_t> out(ring.ns, ring.ns + n);
    // Clearing the count makes this a taking read: the next call reports only latencies recorded
    // after this one.
    ring.count = 0;
    return out;
}

uint32_t Device::Id() const {
    return device_->id;
}

void Device::Unplug() {
    auto lock = Locked();
    detail::UnplugLocked(device_);
}

HostView Device::Host() const {
    auto lock = Locked();
    // Transfers are queued per context, not per device, so the count walks the in-flight list of
    // every context and adds 1 for each transfer that belongs to this device.
    size_t inFlight = 0;
    for (libusb_context* context : State().contexts)
        for (detail::TransferPriv* p = context->inflight.front(); p; p = context->inflight.next(p))
            inFlight += p->device == device_;
    return {device_->connected,
            device_->openHandles,
            device_->claimed,
            device_->autoDetach,
            device_->deviceMemoryBuffers.size(),
            inFlight};
}

void Device::FailOpen(int status) {
    auto lock = Locked();
    device_->openStatus = status;
}

void Device::FailClaim(int status) {
    auto lock = Locked();
    device_->claimStatus = status;
}

void Device::FailReset(int status) {
    auto lock = Locked();
    device_->resetStatus = status;
}

void Device::AllowDeviceMemory(bool allowed) {
    auto lock = Locked();
    device_->deviceMemory = allowed;
}

void Device::Inject(const ControlFault& fault) {
    auto lock = Locked();
    // Faults queue up behind those already injected; ClearFaults drops the whole queue.
    device_->core.Faults().push_back(fault);
}

void Device::ClearFaults() {
    auto lock = Locked();
    device_->core.Faults().clear();
}

void Device::SetSelfCheckPolls(int polls) {
    auto lock = Locked();
    device_->core.Config().selfCheckPolls = polls;
}

void Device::PushBulk(uint8_t endpoint, BulkChunk chunk) {
    auto lock = Locked();
    device_->core.PushBulk(endpoint, std::move(chunk));
}

void Device::SetBulkSource(uint8_t endpoint, std::shared_ptr<BulkSource> source) {
    auto lock = Locked();
    device_->core.AttachSource(endpoint, std::move(source));
}

void Device::StallEndpoint(uint8_t endpoint) {
    auto lock = Locked();
    device_->core.SetHalted(endpoint, true);
}

bool Device::EndpointHalted(uint8_t endpoint) const {
    auto lock = Locked();
    return device_->core.Endpoint(endpoint).halted;
}

void Device::ReorderNext(uint8_t endpoint, int count) {
    auto lock = Locked();
    device_->core.Endpoint(endpoint).reorder = count;
    // The count is stored before the endpoint is pumped, under the same lock, so this pump already
    // works with the new value.
    detail::PumpEndpoint(*device_, endpoint);
}

void Device::PostEvent(uint8_t type, uint32_t payload) {
    auto lock = Locked();
    device_->core.PostEventRecord(type, payload);
}

uint16_t Device::PairingWord() const {
    auto lock = Locked();
    return device_->core.PairingWord();
}

uint16_t Device::MaskWord() const {
    auto lock = Locked();
    return device_->core.MaskWord();
}

StreamState Device::Stream() const {
    auto lock = Locked();
    return device_->core.Stream();
}

uint16_t Device::ControlRegister(uint16_t reg) const {
    auto lock = Locked();
    return device_->core.ControlRegister(reg);
}

void Device::SetControlRegister(uint16_t reg, uint16_t value) {
    auto lock = Locked();
    device_->core.SetControlRegister(reg, value);
}

std::vector<uint8_t> Device::ReadDefectMemory(size_t offset, size_t length) const {
    auto lock = Locked();
    const auto& memory = device_->core.DefectMemory();
    // Reads past the end are shortened, not refused. With 100 bytes of memory, offset 90 and
    // length 20 give the last 10 bytes, and offset 200 gives an empty result.
    offset = std::min(offset, memory.size());
    const size_t end = std::min(memory.size(), offset + length);
    return std::vector<uint8_t>(memory.begin() + static_cast<std::ptrdiff_t>(offset),
                                memory.begin() + static_cast<std::ptrdiff_t>(end));
}

void Device::WriteDefectMemory(size_t offset, const std::vector<uint8_t>& bytes) {
    auto lock = Locked();
    auto& memory = device_->core.DefectMemory();
    if (offset >= memory.size()) return;
    // The memory never grows: bytes that would run past its end are dropped, so 20 bytes written
    // at offset 90 of 100 store only the first 10.
    const size_t n = std::min(bytes.size(), memory.size() - offset);
    std::copy_n(bytes.begin(), n, memory.begin() + static_cast<std::ptrdiff_t>(offset));
}

void Device::SetFlashBlock(uint16_t block, const std::vector<uint8_t>& bytes) {
    auto lock = Locked();
    // The flash is addressed in bytes, so the block number is multiplied by the address unit
    // first.
    device_->core.Update().FirmwareFlash().Store(block * usbproto::kFlashAddressUnit, bytes);
}

std::vector<uint8_t> Device::ReadEeprom(uint16_t address, size_t length) const {
    auto lock = Locked();
    const auto& eeprom = device_->core.Eeprom();
    const size_t end = std::min(eeprom.size(), static_cast<size_t>(address) + length);
    return std::vector<uint8_t>(eeprom.begin() + address,
                                eeprom.begin() + static_cast<std::ptrdiff_t>(end));
}

void Device::WriteEeprom(uint16_t address, const std::vector<uint8_t>& bytes) {
    auto lock = Locked();
    auto& eeprom = device_->core.Eeprom();
    const size_t n = std::min(bytes.size(), eeprom.size() - address);
    std::copy_n(bytes.begin(), n, eeprom.begin() + address);
}

// The callback runs with the host mutex held. It must work through the core it is given and not
// call the locking functions here, because the mutex is not recursive and the thread would block
// itself.
void Device::Access(const std::function<void(CameraCore&)>& access) const {
    auto lock = Locked();
    access(device_->core);
}

std::vector<JournalEntry> Device::Journal() const {
    auto lock = Locked();
    return device_->core.Journal();
}

std::vector<JournalEntry> Device::Requests(uint8_t request) const {
    auto lock = Locked();
    std::vector<JournalEntry> out;
    // Other kinds of journal entry are skipped even if their request field happens to match.
    // Matches keep the journal's order.
    for (const JournalEntry& e : device_->core.Journal())
        if (e.kind == JournalKind::kControl && e.request == request) out.push_back(e);
    return out;
}

std::vector<uint8_t> Device::RequestCodes() const {
    auto lock = Locked();
    std::vector<uint8_t> out;
    // Repeated requests are kept, so the result shows the sequence of control requests and not
    // just the set of codes used.
    for (const JournalEntry& e : device_->core.Journal())
        if (e.kind == JournalKind::kControl) out.push_back(e.request);
    return out;
}

std::vector<RegisterWrite> Device::RegisterWrites() const {
    auto lock = Locked();
    return device_->core.RegisterWrites();
}

void Device::ClearJournal() {
    auto lock = Locked();
    device_->core.ClearJournal();
}

void Device::SetJournalling(bool on) {
    auto lock = Locked();
    device_->core.SetJournalling(on);
}

}  // namespace vandrel::usbsim
