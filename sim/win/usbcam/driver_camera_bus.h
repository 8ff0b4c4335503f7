#pragma once
// Simulated cameras on the cameras' own USB driver, behind the device-I/O
// and device-inventory seams: each is sim/usb's camera model (the same
// models the libusb simulator plugs), reached as the driver reaches a
// device. The driver's DOS names "orvixcam-<instance>-<product id>"
// resolve for the plugged cameras; its I/O controls become the model's
// control requests, bulk OUT transfers, pipe aborts and resets; overlapped
// reads take the model's image endpoint's data as a worker thread finds it
// ready, and complete by their event. Thread-safe: one lock guards the
// cameras and the reads in flight.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sim/usb/camera_core.h"
#include "win/device_inventory.h"
#include "win/device_io.h"
#include "win/events.h"

namespace vandrel::winsim {

class DriverCameraBus final : public win::DeviceIo, public win::DeviceInventory {
  public:
    // Completions signal their reads' events through `events`.
    explicit DriverCameraBus(win::Events& events);
    ~DriverCameraBus() override;
    DriverCameraBus(const DriverCameraBus&) = delete;
    DriverCameraBus& operator=(const DriverCameraBus&) = delete;

    // Plugs a camera of the model `profile` describes; its identifier
    // "<instance>-<product id>", the instance counting the cameras of that
    // product id plugged before.
    std::string Plug(uint16_t productId, uint16_t revision,
                     std::shared_ptr<usbsim::CameraProfile> profile);
    // Plugs the cameras of a list ("Model09,Model06:pattern") in order, as the
    // libusb simulator's environment list names them; an entry that names no
    // model, or a look it cannot show, is told on stderr and skipped.
    void PlugListed(const std::string& list);
    // Plugs the list `list` gives at the first listing or open, not before:
    // a process's seams are made at start-up, before a host sets its list.
    void PlugListedOnFirstUse(std::function<std::string()> list);
    // The camera drops off the bus: reads end with error 31, later calls fail.
    void Unplug(const std::string& id);
    // Runs `access` on a plugged camera's model under the bus lock; false for
    // an unknown identifier.
    bool Access(const std::string& id, const std::function<void(usbsim::CameraCore&)>& access);
    // The I/O control codes the camera received, in order (its control
    // requests are in the model's journal).
    std::vector<win::DWORD> Controls(const std::string& id) const;

    // DeviceInventory: the driver's names of the plugged cameras; no device
    // interfaces.
    bool DosNameResolves(const win::WCHAR* name) override;
    std::vector<win::WideString> InterfacePaths(const win::Guid& interfaceClass) override;

    // DeviceIo.
    win::Handle Open(const win::WCHAR* path, win::DWORD* error) override;
    win::Handle OpenForReports(const win::WCHAR* path, win::DWORD* error) override;
    win::DWORD Control(win::Handle device, win::DWORD code, const void* in, win::DWORD inSize,
                       void* out, win::DWORD outSize, win::DWORD* returned) override;
    win::DWORD Read(win::Handle device, void* buffer, win::DWORD size, win::DWORD* read,
                    win::Overlapped* overlapped) override;
    win::DWORD OverlappedResult(win::Handle device, win::Overlapped* overlapped,
                                win::DWORD* transferred, bool wait) override;
    win::DWORD Cancel(win::Handle device) override;
    void Close(win::Handle device) override;

  private:
    struct Camera;
    struct PendingRead {
        Camera* camera = nullptr;
        uint8_t endpoint = 0;
        win::Overlapped* overlapped = nullptr;  // null: a pipe read of an I/O control
        uint8_t* buffer = nullptr;
        win::DWORD size = 0;
        bool done = false;
        win::DWORD error = 0;
        win::DWORD bytes = 0;
        int waiters = 0;  // calls waiting on it, which collect it themselves
    };

    void PlugDeferred();
    Camera* CameraOf(win::Handle device);
    Camera* CameraNamed(const std::string& id) const;
    Camera* CameraAtDosName(win::WideView name) const;
    win::DWORD ControlLocked(Camera& camera, win::DWORD code, const void* in, win::DWORD inSize,
                             void* out, win::DWORD outSize, win::DWORD* returned,
                             std::unique_lock<std::mutex>& lock);
    // The 18-byte device descriptor into `out`; the bytes written.
    static win::DWORD DeviceDescriptor(const Camera& camera, void* out, win::DWORD outSize);
    win::DWORD VendorRequest(Camera& camera, const void* in, win::DWORD inSize, void* out,
                             win::DWORD outSize, win::DWORD* returned);
    win::DWORD PipeRead(Camera& camera, const void* in, win::DWORD inSize, void* out,
                        win::DWORD outSize, win::DWORD* returned,
                        std::unique_lock<std::mutex>& lock);
    // Serves the reads waiting on the camera's endpoints from what each has;
    // true when a read still waits on a source that may fill later.
    bool Serve(Camera& camera);
    bool ServeAll();
    void Finish(PendingRead& read, win::DWORD error, win::DWORD bytes);
    void EndReads(Camera& camera, win::DWORD error);
    void UnplugLocked(Camera& camera);
    // Wakes the pump; under the bus lock.
    void Poke();
    void PumpLoop();

    win::Events& events_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;      // new reads or new data for the pump
    std::condition_variable finished_;  // a read completed
    std::vector<std::unique_ptr<Camera>> cameras_;
    std::list<PendingRead> reads_;  // started, not yet collected
    uintptr_t nextHandle_ = 0x5000;
    std::once_flag deferredOnce_;
    std::function<std::string()> deferredList_;
    bool poked_ = false;
    bool quit_ = false;
    std::thread pump_;
};

}  // namespace vandrel::winsim
