#include "sim/usb/environment_plug.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sstream>
#include <string>

#include "sim/usb/profiles/direct_cmos_profile.h"
#include "sim/usb/usbsim.h"

namespace vandrel::usbsim::detail {
namespace {

constexpr const char* kVariable = "VANDREL_USBSIM_CAMERAS";
constexpr modelids::Model kDirectModels[] = {modelids::kModel01, modelids::kModel02,
                                             modelids::kModel04, modelids::kModel06,
                                             modelids::kModel08, modelids::kModel09};

bool ModelNamed(const std::string& name, modelids::Model& model) {
    for (modelids::Model m : kDirectModels) {
        if (name == modelids::Identity(m).designation) {
            model = m;
            return true;
        }
    }
    return false;
}

void PlugListed(const char* list) {
    std::stringstream names(list);
    std::string name;
    uint8_t address = 1;
    while (std::getline(names, name, ',')) {
        if (name.empty()) continue;
        modelids::Model model;
        if (!ModelNamed(name, model)) {
            std::fprintf(stderr, "%s: no simulated camera %s\n", kVariable, name.c_str());
            continue;
        }
        const modelids::ModelIdentity& identity = modelids::Identity(model);
        PlugSpec spec;
        spec.bus = 1;
        spec.address = address++;
        spec.productId = identity.usb3[0] ? identity.usb3[0] : identity.usb2[0];
        spec.speed = identity.usb3[0] ? LIBUSB_SPEED_SUPER : LIBUSB_SPEED_HIGH;
        auto profile = std::make_shared<DirectCmosProfile>(model);
        profile->ShowScene();  // host programs show and save what they get
        spec.profile = profile;
        Plug(spec).SetJournalling(false);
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

}  // namespace vandrel::usbsim::detail
