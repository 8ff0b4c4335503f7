/*
 * Builds a public model record from a camera's description and keeps one per model name for the
 * life of the process. The first description of a name fixes the record; later ones get the same
 * pointer, even if their other fields differ.
 */
#include "net/net_model_record.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <string>

namespace vandrel {
namespace {

// info.name points into displayName, so a filled record must not be copied or moved.
struct KeptRecord {
    std::string matchingName;
    std::string displayName;
    OrvixcamModelInfo info{};
};

std::mutex g_recordsMutex;
std::deque<KeptRecord>& Records() {
    static std::deque<KeptRecord> records;  // addresses stay put as it grows
    return records;
}

uint32_t ParaMax(const GDesc& desc, int32_t id) {
    const int i = FindDescEntry(desc, id);
    return i < 0 ? 0 : static_cast<uint32_t>(desc.paras[static_cast<size_t>(i)].max);
}

}  // namespace

OrvixcamModelInfo NetModelInfoOf(const GDesc& desc, const char* displayName) {
    OrvixcamModelInfo info{};
    info.name = displayName;
    info.flag = desc.flags;
    // The flag overrides the description's own speed maximum, which is 0 when it has no such
    // entry.
    info.maxspeed =
        (desc.flags & descflag::kPreciseFrameRate) ? 9 : ParaMax(desc, descpara::kSpeed);
    // With 20 resolutions, preview is 16 and the last four are dropped.
    const size_t count = std::min<size_t>(desc.res.size(), 16);
    info.preview = static_cast<uint32_t>(count);
    for (size_t i = 0; i < count; ++i) info.res[i] = {desc.res[i].width, desc.res[i].height};
    info.maxfanspeed = ParaMax(desc, descpara::kFan);
    info.ioctrol = desc.ioctrol;
    info.xpixsz = desc.xpixsz;
    info.ypixsz = desc.ypixsz;
    return info;
}

const OrvixcamModelInfo* NetModelRecord(const GDesc& desc) {
    // Held over search and append, so two threads bringing the same new name share one record.
    std::lock_guard<std::mutex> lock(g_recordsMutex);
    for (const KeptRecord& kept : Records())
        if (kept.matchingName == desc.model) return &kept.info;
    KeptRecord& kept = Records().emplace_back();
    kept.matchingName = desc.model;
    kept.displayName = desc.oem.empty() ? desc.model : desc.oem;
    kept.info = NetModelInfoOf(desc, kept.displayName.c_str());
    return &kept.info;
}

}  // namespace vandrel
