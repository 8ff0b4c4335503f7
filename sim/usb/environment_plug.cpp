#include "sim/usb/environment_plug.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <string>

#include "sim/usb/profiles/bridge_profile.h"
#include "sim/usb/profiles/direct_cmos_profile.h"
#include "sim/usb/profiles/direct_sensor_profile.h"
#include "sim/usb/profiles/model23_profile.h"
#include "sim/usb/profiles/sony_fpga_profile.h"
#include "sim/usb/profiles/uvc_profile.h"
#include "sim/usb/usbsim.h"

namespace vandrel::usbsim {
namespace detail {
namespace {

constexpr const char* kVariable = "VANDREL_USBSIM_CAMERAS";
constexpr modelids::Model kDirectModels[] = {modelids::kModel01, modelids::kModel02,
                                             modelids::kModel04, modelids::kModel06,
                                             modelids::kModel08, modelids::kModel09};
constexpr modelids::Model kBridgeModels[] = {
    modelids::kModel03, modelids::kModel05, modelids::kModel07, modelids::kModel13,
    modelids::kModel14, modelids::kModel16, modelids::kModel24};
constexpr modelids::Model kSensorModels[] = {
    modelids::kModel10, modelids::kModel11, modelids::kModel12, modelids::kModel15,
    modelids::kModel17, modelids::kModel18, modelids::kModel19, modelids::kModel20,
    modelids::kModel25, modelids::kModel26};
constexpr modelids::Model kSonyModels[] = {modelids::kModel21, modelids::kModel22};
constexpr modelids::Model kModel23Models[] = {modelids::kModel23};
// The bridge cameras' firmware counts its own small revisions.
constexpr uint16_t kBridgeRevision = 3;

template <size_t N>
bool Named(const std::string& name, const modelids::Model (&models)[N], modelids::Model& model) {
    for (modelids::Model m : models) {
        if (name == modelids::Identity(m).designation) {
            model = m;
            return true;
        }
    }
    return false;
}

// A video-class camera with the named tunnel (UvcCameraName).
bool PlugUvc(const std::string& name, uint8_t address, Device& device) {
    UvcCameraName camera;
    if (!ParseUvcCameraName(name, camera)) return false;
    auto profile = std::make_shared<UvcProfile>();
    profile->SetTunnel(camera.tunnel);
    PlugSpec spec;
    spec.bus = 1;
    spec.address = address;
    spec.vendorId = camera.vendorId;
    spec.productId = camera.productId;
    spec.profile = profile;
    device = Plug(spec);
    return true;
}

// A camera of the model table's designation ("Model09"), showing the scene.
bool PlugModel(const std::string& name, uint8_t address, Device& device) {
    modelids::Model model;
    const bool bridge = Named(name, kBridgeModels, model);
    const bool sensor = !bridge && Named(name, kSensorModels, model);
    const bool sony = !bridge && !sensor && Named(name, kSonyModels, model);
    const bool model23 = !bridge && !sensor && !sony && Named(name, kModel23Models, model);
    if (!bridge && !sensor && !sony && !model23 && !Named(name, kDirectModels, model)) return false;
    const modelids::ModelIdentity& identity = modelids::Identity(model);
    const bool usb3 = identity.usb3[0] != 0;
    PlugSpec spec;
    spec.bus = 1;
    spec.address = address;
    spec.productId = usb3 ? identity.usb3[0] : identity.usb2[0];
    spec.speed = usb3 ? LIBUSB_SPEED_SUPER : LIBUSB_SPEED_HIGH;
    // Host programs show and save what they get.
    if (bridge) {
        auto profile = std::make_shared<BridgeProfile>(model, usb3);
        profile->ShowScene();
        spec.profile = profile;
        spec.revision = kBridgeRevision;
    } else if (sensor) {
        auto profile = std::make_shared<DirectSensorProfile>(model);
        profile->ShowScene();
        spec.profile = profile;
    } else if (sony) {
        auto profile = std::make_shared<SonyFpgaProfile>(model);
        profile->ShowScene();
        spec.profile = profile;
    } else if (model23) {
        auto profile = std::make_shared<Model23Profile>();
        profile->ShowScene();
        spec.profile = profile;
    } else {
        auto profile = std::make_shared<DirectCmosProfile>(model);
        profile->ShowScene();
        spec.profile = profile;
    }
    device = Plug(spec);
    return true;
}

void PlugListed(const char* list) {
    std::stringstream names(list);
    std::string name;
    uint8_t address = 1;
    while (std::getline(names, name, ',')) {
        if (name.empty()) continue;
        if (PlugNamed(name, address))
            ++address;
        else
            std::fprintf(stderr, "%s: no simulated camera %s\n", kVariable, name.c_str());
    }
}

}  // namespace

void PlugFromEnvironmentOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        const char* list = std::getenv(kVariable);
        if (list && *list) PlugListed(list);
    });
}

}  // namespace detail

bool PlugNamed(const std::string& name, uint8_t address, Device* plugged) {
    Device device;
    if (!detail::PlugUvc(name, address, device) && !detail::PlugModel(name, address, device))
        return false;
    device.SetJournalling(false);
    if (plugged) *plugged = device;
    return true;
}

}  // namespace vandrel::usbsim
