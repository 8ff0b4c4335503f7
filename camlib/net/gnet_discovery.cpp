// The engine's handling of one discovery reply.
#include <cstring>

#include "base/clock.h"
#include "base/log.h"
#include "base/private_flags.h"
#include "net/description_rules.h"
#include "net/gnet.h"

namespace vandrel {
namespace {

// With this private flag bit set, a new camera's description is taken as it
// comes, without the checks and corrections.
constexpr uint32_t kFlagTakeDescriptionAsIs = 0x80000;

}  // namespace

// A reply whose key is already in the map only refreshes that camera's last-heard time and, if it
// changed, its name; the full unpacking runs only for an unknown key.
void GNet::discovery(const uint8_t* body, size_t length, const std::shared_ptr<GAdapter>& adapter,
                     const sockaddr_in& sender) {
    GDesc scratch;
    if (!UnpackIdentity(body, length, scratch)) return;
    const std::string ip = DottedAddress(sender);
    FillIdentity(scratch, ip);

    {
        std::unique_lock<std::mutex> lock(mutex_);
        const auto known = cameras_.find(scratch.key);
        if (known != cameras_.end()) {
            GCam& camera = *known->second;
            camera.Heard(ClockGetTime());
            if (camera.name() == scratch.name) return;
            camera.Rename(scratch.name);
            // Released by hand so that the non-recursive mutex_ is not held while Notify runs.
            lock.unlock();
            VLOG_DEBUG("%s: update name", "discovery");
            Notify();
            return;
        }
    }

    GDesc desc;
    if (!gige_unpack(body, length, ip, desc)) {
        VLOG_ERROR("%s: failed, ip = %s", "gige_unpack", ip.c_str());
        return;
    }
    if (!(PrivateFlags() & kFlagTakeDescriptionAsIs)) {
        // A description refused here leaves no map entry, so the next reply with that key goes
        // through the whole unpacking again.
        if (!fix_camera(desc).accepted()) return;
        fix_deffmt(desc);
    }
    // Both sizes are worked out before desc is moved into the camera.
    const uint32_t hsize = HeaderSizeOf(desc.hsizeCode);
    const uint32_t payload = PayloadSizeFor(adapter->mtu, hsize);
    auto camera = std::make_shared<GCam>(adapter, hsize, payload, std::move(desc), link_);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The key comes from the camera because desc has been moved from; emplace would keep an
        // entry already there.
        cameras_.emplace(camera->desc().key, camera);
    }
    Notify();
}

}  // namespace vandrel
