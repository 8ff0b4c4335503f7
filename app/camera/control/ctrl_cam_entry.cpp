/*
 * Matches the open camera against a listing and clamps counts in long long before narrowing: with
 * room 16, -1 gives 0 and 20 gives 16.
 */
#include "camera/control/ctrl_cam_entry.h"

#include <algorithm>

bool isCameraListed(const ZxCamIdentity& open, const QList<ZxCamIdentity>& listed) {
    for (const ZxCamIdentity& one : listed) {
        if (one.type != open.type || one.id != open.id) continue;
        if (open.type == CamEntryUvc && one.name != open.name) continue;
        return true;
    }
    return false;
}

unsigned clampListCount(long long count, unsigned room) {
    return static_cast<unsigned>(std::clamp<long long>(count, 0, room));
}
