#include "net/gcam.h"

#include <cstdio>

#include "base/clock.h"
#include "base/log.h"
#include "net/net_model_record.h"

namespace vandrel {

GCam::GCam(std::shared_ptr<GAdapter> adapter, uint32_t hsize, uint32_t payloadSize, GDesc desc)
    : adapter_(std::move(adapter)),
      hsize_(hsize),
      payloadSize_(payloadSize),
      desc_(std::move(desc)),
      model_(NetModelRecord(desc_)) {
    FillDeviceRecord();
    Heard(ClockGetTime());
    VLOG_DEBUG("%s: ip = %s, model = %s, ifindex = %d", "GCam", desc_.ip.c_str(),
               desc_.model.c_str(), adapter_ ? adapter_->ifindex : -1);
    const sockaddr_in camera = MakeSockAddr(desc_.ip.c_str(), desc_.port);
    if (camera.sin_family != AF_INET || !adapter_) return;
    command_ = socknew(adapter_->address, false);
    if (command_.valid() && sockconn(command_.fd(), camera) != 0) command_.Close();
    broadcastCommand_ = socknew(adapter_->address, true);
    if (broadcastCommand_.valid() &&
        sockconn(broadcastCommand_.fd(), SockAddrOf(INADDR_BROADCAST, desc_.port)) != 0)
        broadcastCommand_.Close();
}

GCam::~GCam() {
    VLOG_DEBUG("%s: ip = %s", "~GCam", desc_.ip.c_str());
}

void GCam::Rename(const std::string& name) {
    desc_.name = name;
    FillDeviceRecord();
}

void GCam::FillDeviceRecord() {
    std::snprintf(record_.displayname, sizeof record_.displayname, "%s",
                  MakeDisplayName(desc_).c_str());
    std::snprintf(record_.id, sizeof record_.id, "~%s", desc_.key.c_str());
    record_.model = model_;
}

}  // namespace vandrel
