#pragma once
// The shared library as a host program takes it: loaded by name with its own
// model table and pipeline objects, over the simulated bus this test program
// carries in place of libusb (so the library sees the cameras plugged here).
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "sim/usb/profiles/direct_cmos_profile.h"
#include "sim/usb/usbsim.h"
#include "usb/model_ids.h"
#include "vandrelcam.h"

namespace vandrel::test {

class LoadedLibrary {
  public:
    LoadedLibrary() : handle_(dlopen(VANDRELCAM_SO_PATH, RTLD_NOW | RTLD_LOCAL)) {}
    ~LoadedLibrary() {
        if (handle_) dlclose(handle_);
    }
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    bool Loaded() const { return handle_ != nullptr; }
    // The export `name` as the declaration `T` of the header, or null.
    template <class T>
    T* Fn(const char* name) const {
        return handle_ ? reinterpret_cast<T*>(dlsym(handle_, name)) : nullptr;
    }

  private:
    void* handle_;
};

// Resolves an export by the name of its declaration in the header.
#define VANDREL_EXPORT(lib, name) (lib).Fn<decltype(name)>(#name)

// Plugs the simulated Model09 (direct sensor profile) at bus 1, address 9.
inline usbsim::Device PlugModel09() {
    usbsim::Reset();
    usbsim::PlugSpec spec;
    spec.bus = 1;
    spec.address = 9;
    spec.productId = modelids::Identity(modelids::kModel09).usb2[0];
    spec.profile = std::make_shared<usbsim::DirectCmosProfile>(modelids::kModel09);
    usbsim::Device cam = usbsim::Plug(spec);
    cam.SetJournalling(false);
    return cam;
}

inline bool WaitUntil(const std::function<bool()>& done, uint32_t ms = 3000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace vandrel::test
