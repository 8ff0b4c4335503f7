/*
 * Runs simulated cameras behind a Windows-style device interface. Opening a DOS name gives a
 * handle, and I/O controls on that handle become calls on the camera's model. Reads queue in
 * reads_, are completed by Serve at once or later on the pump thread, and are collected by
 * OverlappedResult, or by PipeRead for its own. One mutex guards cameras, queue and models:
 * helpers such as Serve, Finish and EndReads expect it held, while the public calls take it
 * themselves. New reads, new bulk data and Access call Poke, so the pump does not sleep through
 * them.
 */
#include "sim/win/usbcam/driver_camera_bus.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>

#include "sim/usb/named_camera.h"
#include "sim/usb/streaming_profile.h"
#include "usb/usb_protocol.h"
#include "win/camera_id_forms.h"
#include "win/usb_driver_protocol.h"
#include "win/utf16.h"

namespace vandrel::winsim {

using win::DWORD;
using win::Handle;
using win::WideString;
using win::WideView;

namespace {

constexpr auto kSourcePollTick = std::chrono::microseconds(200);
// How long the driver's synchronous pipe read waits for data.
constexpr auto kPipeReadTimeout = std::chrono::milliseconds(2000);
constexpr uint8_t kDefaultImageEndpoint = 0x81;
constexpr DWORD kDeviceDescriptorType = 1;
constexpr const win::WCHAR kDevicePrefix[] = {'\\', '\\', '.', '\\', 0};

// A profile that is not a StreamingProfile, or a null one, fails the cast and gets 0x81.
uint8_t ImageEndpointOf(const std::shared_ptr<usbsim::CameraProfile>& profile) {
    const auto* streaming = dynamic_cast<const usbsim::StreamingProfile*>(profile.get());
    return streaming ? streaming->ImageEndpoint() : kDefaultImageEndpoint;
}

// Null or short input leaves value untouched, and bytes beyond its size are ignored. The memcpy
// makes no demand on the input's alignment, but T has to be trivially copyable.
template <typename T>
bool ReadInput(const void* in, DWORD inSize, T& value) {
    if (!in || inSize < sizeof value) return false;
    std::memcpy(&value, in, sizeof value);
    return true;
}

}  // namespace

// One plugged camera and its driver-side state. Entries are added to cameras_ and not taken out,
// even after an unplug, so the raw Camera pointers in queued reads stay valid while the bus lives.
struct DriverCameraBus::Camera {
    std::string id;
    WideString dosName;
    uint16_t productId = 0;
    uint8_t imageEndpoint = kDefaultImageEndpoint;
    std::unique_ptr<usbsim::CameraCore> core;
    uintptr_t handle = 0;  // 0: not open
    bool gone = false;
    int32_t configState = 0;
    std::vector<DWORD> controls;
};

// pump_ is the last member declared, so the mutex, the queue and the flags exist before the thread
// starts using them.
DriverCameraBus::DriverCameraBus(win::Events& events)
    : events_(events), pump_([this] { PumpLoop(); }) {}

DriverCameraBus::~DriverCameraBus() {
    {
        // Without the lock, the pump could test quit_, miss the change and then sleep through the
        // notification.
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
        wake_.notify_all();
    }
    pump_.join();
}

std::string DriverCameraBus::Plug(uint16_t productId, uint16_t revision,
                                  std::shared_ptr<usbsim::CameraProfile> profile) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Unplugged cameras count too, so an identifier is not given twice. After two cameras of one
    // product id the next gets instance 2, whether or not the first two are still there.
    uint32_t instance = 0;
    for (const auto& camera : cameras_)
        if (camera->productId == productId) ++instance;
    auto camera = std::make_unique<Camera>();
    camera->id = win::NarrowUtf8(win::DriverId(instance, productId));
    camera->dosName = win::DriverDosName(instance, productId);
    camera->productId = productId;
    // Must come before the next statement, which moves profile away and leaves it null.
    camera->imageEndpoint = ImageEndpointOf(profile);
    camera->core = std::make_unique<usbsim::CameraCore>(revision, std::move(profile));
    // Called under the bus lock, by the model's own calls: only wakes the pump.
    camera->core->SetBulkListener([this](uint8_t) { Poke(); });
    cameras_.push_back(std::move(camera));
    return cameras_.back()->id;
}

void DriverCameraBus::PlugListed(const std::string& list) {
    std::stringstream entries(list);
    std::string entry;
    while (std::getline(entries, entry, ',')) {
        if (entry.empty()) continue;
        std::string name;
        std::string lookText;
        usbsim::CameraLook look;
        usbsim::NamedCamera camera;
        if (!usbsim::SplitCameraEntry(entry, name, lookText, look) ||
            !usbsim::NamedModelCamera(name, look, camera)) {
            std::fprintf(stderr, "simulated driver cameras: no camera %s\n", entry.c_str());
            continue;
        }
        Plug(camera.productId, camera.revision, camera.profile);
    }
}

void DriverCameraBus::PlugListedOnFirstUse(std::function<std::string()> list) {
    std::lock_guard<std::mutex> lock(mutex_);
    deferredList_ = std::move(list);
}

// call_once makes concurrent first callers wait until the plugging is over, so each sees the whole
// list. The flag is spent even if no list was set by then; a list given later is not plugged.
void DriverCameraBus::PlugDeferred() {
    std::call_once(deferredOnce_, [this] {
        std::function<std::string()> list;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Only the copy needs the lock. The list is called and plugged after its release,
            // since Plug locks the same non-recursive mutex.
            list = deferredList_;
        }
        if (list) PlugListed(list());
    });
}

void DriverCameraBus::Unplug(const std::string& id) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (Camera* camera = CameraNamed(id)) UnplugLocked(*camera);
}

// access runs with the mutex held, so it must not call the bus's public methods, which would lock
// it again. The poke lets the pump serve reads from data the call added.
bool DriverCameraBus::Access(const std::string& id,
                             const std::function<void(usbsim::CameraCore&)>& access) {
    std::lock_guard<std::mutex> lock(mutex_);
    Camera* camera = CameraNamed(id);
    if (!camera) return false;
    access(*camera->core);
    Poke();
    return true;
}

std::vector<DWORD> DriverCameraBus::Controls(const std::string& id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Camera* camera = CameraNamed(id);
    return camera ? camera->controls : std::vector<DWORD>{};
}

bool DriverCameraBus::DosNameResolves(const win::WCHAR* name) {
    PlugDeferred();
    std::lock_guard<std::mutex> lock(mutex_);
    return name && CameraAtDosName(name) != nullptr;
}

std::vector<WideString> DriverCameraBus::InterfacePaths(const win::Guid&) {
    PlugDeferred();
    return {};
}

Handle DriverCameraBus::Open(const win::WCHAR* path, DWORD* error) {
    PlugDeferred();
    std::lock_guard<std::mutex> lock(mutex_);
    const WideView text = path ? WideView(path) : WideView();
    const WideView prefix(kDevicePrefix);
    Camera* camera = text.substr(0, prefix.size()) == prefix
                         ? CameraAtDosName(text.substr(prefix.size()))
                         : nullptr;
    DWORD failure = 0;
    if (!camera)
        failure = win::kErrorFileNotFound;
    else if (camera->handle != 0)
        failure = win::kErrorAccessDenied;  // the driver opens a device for one holder
    if (error) *error = failure;
    if (failure) return win::InvalidHandle();
    // Handle values count upwards and are not reused, so a handle kept after Close matches no
    // camera, even when the same camera is opened again.
    camera->handle = nextHandle_++;
    camera->core->Record(usbsim::JournalKind::kOpen);
    return reinterpret_cast<Handle>(camera->handle);
}

Handle DriverCameraBus::OpenForReports(const win::WCHAR*, DWORD* error) {
    if (error) *error = win::kErrorFileNotFound;
    return win::InvalidHandle();
}

DWORD DriverCameraBus::Control(Handle device, DWORD code, const void* in, DWORD inSize, void* out,
                               DWORD outSize, DWORD* returned) {
    // A unique_lock, because PipeRead has to give the mutex up while it waits.
    std::unique_lock<std::mutex> lock(mutex_);
    DWORD ignored = 0;
    DWORD& moved = returned ? *returned : ignored;
    moved = 0;
    Camera* camera = CameraOf(device);
    if (!camera) return win::kErrorInvalidHandle;
    // Logged before the code is looked at, so refused and unknown codes appear in Controls as
    // well.
    camera->controls.push_back(code);
    // A removed device answers only the removal question.
    if (camera->gone && code != win::kIoctlQueryRemoved) return win::kErrorGenFailure;
    return ControlLocked(*camera, code, in, inSize, out, outSize, &moved, lock);
}

DWORD DriverCameraBus::ControlLocked(Camera& camera, DWORD code, const void* in, DWORD inSize,
                                     void* out, DWORD outSize, DWORD* returned,
                                     std::unique_lock<std::mutex>& lock) {
    usbsim::CameraCore& core = *camera.core;
    switch (code) {
        case win::kIoctlGetDeviceDescriptor:
            *returned = DeviceDescriptor(camera, out, outSize);
            return 0;
        case win::kIoctlVendorRequest:
            return VendorRequest(camera, in, inSize, out, outSize, returned);
        case win::kIoctlReadPipe:
            return PipeRead(camera, in, inSize, out, outSize, returned, lock);
        case win::kIoctlWritePipe: {
            DWORD pipe = 0;
            if (!ReadInput(in, inSize, pipe)) return win::kErrorInvalidParameter;
            if (!core.HandleBulkOut(static_cast<uint8_t>(pipe), static_cast<const uint8_t*>(out),
                                    outSize))
                return win::kErrorGenFailure;
            *returned = outSize;
            return 0;
        }
        // Ends the reads on all the camera's endpoints; the input is not looked at. A PipeRead
        // waiting in another thread wakes with this error, as its wait leaves the lock free.
        case win::kIoctlAbortPipe:
            EndReads(camera, win::kErrorOperationAborted);
            return 0;
        case win::kIoctlResetPipe:
            core.SetHalted(camera.imageEndpoint, false);
            core.Record(usbsim::JournalKind::kClearHalt, camera.imageEndpoint);
            return 0;
        // Reads are ended first, so none started before the reset can be filled with data from
        // after it.
        case win::kIoctlResetPort:
            EndReads(camera, win::kErrorOperationAborted);
            core.Record(usbsim::JournalKind::kReset);
            core.HandleReset();
            return 0;
        case win::kIoctlSetInterface:
            return 0;
        case win::kIoctlGetConfigState:
            if (!out || outSize < sizeof camera.configState) return win::kErrorInsufficientBuffer;
            std::memcpy(out, &camera.configState, sizeof camera.configState);
            *returned = sizeof camera.configState;
            return 0;
        case win::kIoctlSetConfigState:
            if (!ReadInput(in, inSize, camera.configState)) return win::kErrorInvalidParameter;
            return 0;
        case win::kIoctlQueryRemoved:
            if (!out || outSize < 1) return win::kErrorInsufficientBuffer;
            *static_cast<uint8_t*>(out) = camera.gone ? 1 : 0;
            *returned = 1;
            return 0;
        default:
            return win::kErrorInvalidFunction;
    }
}

DWORD DriverCameraBus::DeviceDescriptor(const Camera& camera, void* out, DWORD outSize) {
    uint8_t d[win::kDeviceDescriptorBytes] = {
        18, kDeviceDescriptorType, 0x00, 0x02, 0xFF, 0xFF, 0xFF, 64};
    const uint16_t words[] = {usbproto::kVendorId, camera.productId, camera.core->Revision()};
    // The words go low byte first to offsets 8 to 13. A product id of 0x1001 puts 0x01 at offset
    // 10 and 0x10 at 11; offsets 14 to 16 stay 0.
    for (size_t i = 0; i < 3; ++i) {
        d[8 + 2 * i] = static_cast<uint8_t>(words[i] & 0xFF);
        d[9 + 2 * i] = static_cast<uint8_t>(words[i] >> 8);
    }
    d[17] = 1;  // one configuration
    const DWORD length = out ? std::min<DWORD>(outSize, sizeof d) : 0;
    if (length) std::memcpy(out, d, length);
    return length;
}

// Unpacks the driver's record into a USB setup packet and turns the model's answer into a Windows
// error code. out serves both directions: it is sent for a host-to-device request and filled for
// the other.
DWORD DriverCameraBus::VendorRequest(Camera& camera, const void* in, DWORD inSize, void* out,
                                     DWORD outSize, DWORD* returned) {
    win::DriverVendorRecord record;
    if (!ReadInput(in, inSize, record)) return win::kErrorInvalidParameter;
    const uint8_t* b = record.bytes;
    usbsim::Setup setup;
    const bool deviceToHost = b[0] != 0;
    // Bit 7 is the direction and bits 5 and 6 the request type: b[0] = 1 with b[1] = 2 gives 0x80
    // | 0x40 = 0xC0.
    setup.requestType = static_cast<uint8_t>((deviceToHost ? 0x80 : 0x00) | (b[1] << 5));
    setup.request = b[4];
    setup.value = static_cast<uint16_t>(b[6] | b[7] << 8);
    setup.index = static_cast<uint16_t>(b[8] | b[9] << 8);
    // The length comes from the caller's buffer size, held to what 16 bits can carry: 70000
    // becomes 65535, where a plain cast would give 4464.
    setup.length = static_cast<uint16_t>(std::min<DWORD>(outSize, 0xFFFF));
    // The model works on a buffer of exactly the request's length.
    std::vector<uint8_t> data(setup.length + size_t{1}, 0);
    if (!deviceToHost && out && setup.length) std::memcpy(data.data(), out, setup.length);
    const usbsim::ControlReply reply = camera.core->HandleControl(setup, data.data());
    switch (reply.answer) {
        case usbsim::Answer::kData:
            if (deviceToHost) {
                *returned = std::min<DWORD>(reply.length, setup.length);
                if (out && *returned) std::memcpy(out, data.data(), *returned);
            } else {
                *returned = setup.length;
            }
            return 0;
        case usbsim::Answer::kNoAnswer:
            return win::kErrorSemTimeout;
        case usbsim::Answer::kDisconnect:
            UnplugLocked(camera);
            return win::kErrorGenFailure;
        case usbsim::Answer::kStall:
        case usbsim::Answer::kError:
            break;
    }
    return win::kErrorGenFailure;
}

// The blocking form of a read. It queues a record without an Overlapped, wakes the pump and
// sleeps, with the mutex released, until Finish marks the record done.
DWORD DriverCameraBus::PipeRead(Camera& camera, const void* in, DWORD inSize, void* out,
                                DWORD outSize, DWORD* returned,
                                std::unique_lock<std::mutex>& lock) {
    DWORD pipeIndex = 0;
    if (!ReadInput(in, inSize, pipeIndex)) return win::kErrorInvalidParameter;
    // The driver numbers its pipes from 0: pipe index i is endpoint i + 1.
    PendingRead pending;
    pending.camera = &camera;
    // Index 0 gives 0x81 and index 1 gives 0x82.
    pending.endpoint = static_cast<uint8_t>((pipeIndex + 1) | 0x80);
    pending.buffer = static_cast<uint8_t*>(out);
    pending.size = out ? outSize : 0;
    pending.waiters = 1;
    const auto read = reads_.insert(reads_.end(), pending);
    Poke();
    finished_.wait_for(lock, kPipeReadTimeout, [&] { return read->done; });
    const bool done = read->done;
    const DWORD error = read->error;
    *returned = read->bytes;
    // Erased after a timeout too: the buffer is the caller's, and a record left queued would let
    // Serve write to it after this call returned.
    reads_.erase(read);
    return done ? error : win::kErrorSemTimeout;
}

// Queues the read and tries to serve it at once. Even if that completes it, the answer is
// kErrorIoPending and the result comes through the event or OverlappedResult. The Overlapped and
// the buffer must stay alive until completion.
DWORD DriverCameraBus::Read(Handle device, void* buffer, DWORD size, DWORD* read,
                            win::Overlapped* overlapped) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (read) *read = 0;
    Camera* camera = CameraOf(device);
    if (!camera || !overlapped) return win::kErrorInvalidHandle;
    if (camera->gone) return win::kErrorGenFailure;
    // As the system does, a started read clears its event first.
    if (overlapped->event) events_.Reset(overlapped->event);
    PendingRead pending;
    pending.camera = camera;
    pending.endpoint = camera->imageEndpoint;
    pending.overlapped = overlapped;
    pending.buffer = static_cast<uint8_t*>(buffer);
    pending.size = buffer ? size : 0;
    reads_.push_back(pending);
    // Has to follow the event's reset: serving may finish the read and set the event, and a later
    // reset would wipe out that signal.
    Serve(*camera);
    Poke();
    return win::kErrorIoPending;
}

// Finds the record by its Overlapped, hands over the result once the read is done and drops the
// record. Asking again after that gives kErrorInvalidParameter until a new read uses the same
// Overlapped.
DWORD DriverCameraBus::OverlappedResult(Handle device, win::Overlapped* overlapped,
                                        DWORD* transferred, bool wait) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (transferred) *transferred = 0;
    Camera* camera = CameraOf(device);
    const auto read = std::find_if(reads_.begin(), reads_.end(), [&](const PendingRead& r) {
        return r.overlapped == overlapped && r.camera == camera;
    });
    if (!camera || read == reads_.end()) return win::kErrorInvalidParameter;
    if (!read->done && !wait) return win::kErrorIoIncomplete;
    // The count keeps the record alive during the wait, when the mutex is free: Close skips
    // records with waiters. With two threads waiting it is 2; the first to leave makes it 1 and
    // the second erases.
    ++read->waiters;
    finished_.wait(lock, [&] { return read->done; });
    if (transferred) *transferred = read->bytes;
    const DWORD error = read->error;
    if (--read->waiters == 0) reads_.erase(read);
    return error;
}

DWORD DriverCameraBus::Cancel(Handle device) {
    std::lock_guard<std::mutex> lock(mutex_);
    Camera* camera = CameraOf(device);
    if (!camera) return win::kErrorInvalidHandle;
    EndReads(*camera, win::kErrorOperationAborted);
    return 0;
}

void DriverCameraBus::Close(Handle device) {
    std::lock_guard<std::mutex> lock(mutex_);
    Camera* camera = CameraOf(device);
    if (!camera) return;
    // Closing the handle ends its reads; those nobody waits on cannot be
    // collected any more.
    EndReads(*camera, win::kErrorOperationAborted);
    reads_.remove_if([camera](const PendingRead& r) { return r.camera == camera && !r.waiters; });
    camera->handle = 0;
    camera->core->Record(usbsim::JournalKind::kClose);
}

DriverCameraBus::Camera* DriverCameraBus::CameraOf(Handle device) {
    const auto value = reinterpret_cast<uintptr_t>(device);
    // Closed cameras have handle 0, so a null handle would otherwise match the first of them.
    if (value == 0) return nullptr;
    for (const auto& camera : cameras_)
        if (camera->handle == value) return camera.get();
    return nullptr;
}

// Finds unplugged cameras too, so Controls and Access still work on them; CameraAtDosName leaves
// them out.
DriverCameraBus::Camera* DriverCameraBus::CameraNamed(const std::string& id) const {
    for (const auto& camera : cameras_)
        if (camera->id == id) return camera.get();
    return nullptr;
}

DriverCameraBus::Camera* DriverCameraBus::CameraAtDosName(WideView name) const {
    for (const auto& camera : cameras_)
        if (!camera->gone && camera->dosName == name) return camera.get();
    return nullptr;
}

// Walks the reads oldest first. A halt fails the read, a queued chunk is used next, and the source
// is asked only when no chunk is left. Finish marks records without removing them, so the loop
// over reads_ stays valid.
bool DriverCameraBus::Serve(Camera& camera) {
    bool waiting = false;
    std::set<uint8_t> blocked;  // endpoints whose oldest read found nothing yet
    for (PendingRead& read : reads_) {
        // Once an older read on an endpoint found nothing, later ones there are passed over in
        // this round; otherwise data arriving in between would go to the newer read.
        if (read.done || read.camera != &camera || blocked.count(read.endpoint)) continue;
        if (camera.gone) {
            Finish(read, win::kErrorGenFailure, 0);
            continue;
        }
        usbsim::EndpointData& data = camera.core->Endpoint(read.endpoint);
        if (data.halted) {
            Finish(read, win::kErrorGenFailure, 0);
        } else if (!data.chunks.empty()) {
            // One read uses up one chunk: 1000 bytes served to a 512-byte read give 512, and the
            // rest goes with the chunk. A chunk marked as an error still delivers its bytes.
            const usbsim::BulkChunk chunk = std::move(data.chunks.front());
            data.chunks.pop_front();
            const size_t length = std::min<size_t>(chunk.data.size(), read.size);
            if (length) std::memcpy(read.buffer, chunk.data.data(), length);
            Finish(read, chunk.error ? win::kErrorGenFailure : 0, static_cast<DWORD>(length));
        } else if (data.source) {
            const usbsim::BulkFill fill = data.source->Fill(read.buffer, read.size);
            if (!fill.ready) {
                blocked.insert(read.endpoint);
                // Makes the pump ask the source again after kSourcePollTick. An endpoint with
                // neither chunks nor source is left until a poke instead.
                waiting = true;
                continue;
            }
            const auto length = static_cast<DWORD>(std::min<size_t>(fill.length, read.size));
            switch (fill.fault) {
                case usbsim::BulkFault::kNone:
                    Finish(read, 0, length);
                    break;
                case usbsim::BulkFault::kError:
                    Finish(read, win::kErrorGenFailure, length);
                    break;
                case usbsim::BulkFault::kStall:
                    // The stall sticks: later reads fail at the halt test above until the halt is
                    // lifted, as kIoctlResetPipe does for the image endpoint.
                    data.halted = true;
                    Finish(read, win::kErrorGenFailure, 0);
                    break;
                case usbsim::BulkFault::kDisconnect:
                    UnplugLocked(camera);
                    return false;
            }
        } else {
            blocked.insert(read.endpoint);
        }
    }
    return waiting;
}

bool DriverCameraBus::ServeAll() {
    bool waiting = false;
    for (const auto& camera : cameras_)
        if (Serve(*camera)) waiting = true;
    return waiting;
}

// Completes a read but leaves its removal to the collector. The result fields are filled before
// the event is set, because a thread woken by it may look at them at once. finished_ is shared, so
// all waiting calls wake and test their own records.
void DriverCameraBus::Finish(PendingRead& read, DWORD error, DWORD bytes) {
    read.done = true;
    read.error = error;
    read.bytes = bytes;
    if (read.overlapped) {
        read.overlapped->internal = error;
        read.overlapped->internalHigh = bytes;
        if (read.overlapped->event) events_.Set(read.overlapped->event);
    }
    finished_.notify_all();
}

void DriverCameraBus::EndReads(Camera& camera, DWORD error) {
    for (PendingRead& read : reads_)
        if (!read.done && read.camera == &camera) Finish(read, error, 0);
}

void DriverCameraBus::UnplugLocked(Camera& camera) {
    camera.gone = true;
    EndReads(camera, win::kErrorGenFailure);
}

void DriverCameraBus::Poke() {
    poked_ = true;
    wake_.notify_all();
}

void DriverCameraBus::PumpLoop() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!quit_) {
        // Cleared before serving, so a poke made during ServeAll still stands at the wait below
        // and causes another round. Clearing it afterwards would lose that poke.
        poked_ = false;
        const bool waiting = ServeAll();
        const auto woken = [this] { return quit_ || poked_; };
        if (waiting)
            wake_.wait_for(lock, kSourcePollTick, woken);
        else
            wake_.wait(lock, woken);
    }
}

}  // namespace vandrel::winsim
