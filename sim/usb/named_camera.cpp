/*
 * Turns a camera list entry into a simulated camera in two steps. SplitCameraEntry cuts the text
 * into a name and a look, and NamedModelCamera finds the name in one of five model tables, fills
 * in the USB identity and builds the profile that the table calls for. The table a model sits in
 * thus decides its profile class, and a name in none of them is refused.
 */
#include "sim/usb/named_camera.h"

#include "sim/usb/profiles/bridge_profile.h"
#include "sim/usb/profiles/direct_cmos_profile.h"
#include "sim/usb/profiles/direct_sensor_profile.h"
#include "sim/usb/profiles/model23_profile.h"
#include "sim/usb/profiles/sony_fpga_profile.h"
#include "usb/usb_protocol.h"

namespace vandrel::usbsim {
namespace {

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

// N is deduced from the table, so tables of different lengths share this search. The match is
// exact, and `model` stays unwritten when nothing matches, so read it only after a true result.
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

// Returns the concrete profile type, which converts to the base pointer when it is stored in the
// camera.
template <typename Profile>
std::shared_ptr<Profile> Showing(std::shared_ptr<Profile> profile, CameraLook look) {
    if (look == CameraLook::kPattern)
        profile->SetPattern(PatternKind::kRamp);
    else
        profile->ShowScene();
    return profile;
}

}  // namespace

bool SplitCameraEntry(const std::string& entry, std::string& name, std::string& lookText,
                      CameraLook& look) {
    const size_t colon = entry.find(':');
    // Without a colon, `colon` is npos and substr takes the whole entry as the name.
    name = entry.substr(0, colon);
    // The first colon splits, so "Model09:pattern:x" gives the look text "pattern:x", which is
    // refused below. "Model09:" leaves it empty and counts as the scene.
    lookText = colon == std::string::npos ? "" : entry.substr(colon + 1);
    if (lookText.empty())
        look = CameraLook::kScene;
    else if (lookText == "pattern")
        look = CameraLook::kPattern;
    else
        return false;
    return true;
}

bool NamedModelCamera(const std::string& name, CameraLook look, NamedCamera& camera) {
    modelids::Model model;
    // Each search runs only if the earlier ones failed, so at most one flag is true and `model`
    // comes from the first table that matches.
    const bool bridge = Named(name, kBridgeModels, model);
    const bool sensor = !bridge && Named(name, kSensorModels, model);
    const bool sony = !bridge && !sensor && Named(name, kSonyModels, model);
    const bool model23 = !bridge && !sensor && !sony && Named(name, kModel23Models, model);
    // The direct table has no flag: its models reach the final else below. On failure `camera` is
    // left untouched.
    if (!bridge && !sensor && !sony && !model23 && !Named(name, kDirectModels, model)) return false;
    const modelids::ModelIdentity& identity = modelids::Identity(model);
    // A zero first USB 3 entry means the model has no such row, and the USB 2 product id is used.
    camera.usb3 = identity.usb3[0] != 0;
    camera.productId = camera.usb3 ? identity.usb3[0] : identity.usb2[0];
    camera.revision = usbproto::kNewFirmwareRevision;
    if (bridge) {
        camera.profile = Showing(std::make_shared<BridgeProfile>(model, camera.usb3), look);
        // Replaces the general revision set above.
        camera.revision = kBridgeRevision;
    } else if (sensor) {
        camera.profile = Showing(std::make_shared<DirectSensorProfile>(model), look);
    } else if (sony) {
        camera.profile = Showing(std::make_shared<SonyFpgaProfile>(model), look);
    } else if (model23) {
        camera.profile = Showing(std::make_shared<Model23Profile>(), look);
    } else {
        camera.profile = Showing(std::make_shared<DirectCmosProfile>(model), look);
    }
    return true;
}

}  // namespace vandrel::usbsim
