/*
 * Keeps the state of one network camera: its command sockets, its session, its stream engine and
 * the callbacks of its user. The constructor readies the record and sockets, a session is claimed
 * and then given a heartbeat, and neweng and deleng start and end streaming. The mutex guards the
 * claim, the engine reference, the saved statistics and the pending data, while a second mutex
 * guards the callbacks. Slow work and calls into user code run with neither held. Session ids and
 * supervision ticks are atomics that can be read without a lock.
 */
#include "net/gcam.h"

#include <cstdio>

#include "base/clock.h"
#include "base/log.h"
#include "net/command_ids.h"
#include "net/command_packet.h"
#include "net/gnet.h"
#include "net/net_model_record.h"

namespace vandrel {

GCam::GCam(std::shared_ptr<GAdapter> adapter, uint32_t hsize, uint32_t payloadSize, GDesc desc,
           std::shared_ptr<EngineLink> engine)
    : adapter_(std::move(adapter)),
      hsize_(hsize),
      payloadSize_(payloadSize),
      desc_(std::move(desc)),
      model_(NetModelRecord(desc_)),
      engineLink_(std::move(engine)) {
    FillDeviceRecord();
    // Counts the camera as heard from at creation; the initial 0 would look like a long silence.
    Heard(ClockGetTime());
    packet_.reserve(kMaxCommandPacket);
    VLOG_DEBUG("%s: ip = %s, model = %s, ifindex = %d", "GCam", desc_.ip.c_str(),
               desc_.model.c_str(), adapter_ ? adapter_->ifindex : -1);
    const sockaddr_in camera = MakeSockAddr(desc_.ip.c_str(), desc_.port);
    // Without a usable address or adapter the object still exists, but both command sockets stay
    // invalid. A failed connect below likewise leaves its socket closed.
    if (camera.sin_family != AF_INET || !adapter_) return;
    command_ = socknew(adapter_->address, false);
    if (command_.valid() && sockconn(command_.fd(), camera) != 0) command_.Close();
    broadcastCommand_ = socknew(adapter_->address, true);
    if (broadcastCommand_.valid() &&
        sockconn(broadcastCommand_.fd(), SockAddrOf(INADDR_BROADCAST, desc_.port)) != 0)
        broadcastCommand_.Close();
}

GCam::~GCam() {
    // The stream engine was given a reference to this camera, so it has to stop before the members
    // go away.
    deleng();
    VLOG_DEBUG("%s: ip = %s", "~GCam", desc_.ip.c_str());
}

void GCam::Rename(const std::string& name) {
    desc_.name = name;
    // The record holds text derived from the description and must be rebuilt with it.
    FillDeviceRecord();
}

std::string GCam::StoredName() const {
    return engineLink_ ? engineLink_->NameOf(*this) : desc_.name;
}

void GCam::SetPendingData(const uint8_t* data, size_t length) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (data && length)
        pendingData_.assign(data, data + length);
    else
        pendingData_.clear();
}

std::vector<uint8_t> GCam::PendingData() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pendingData_;
}

void GCam::FillDeviceRecord() {
    std::snprintf(record_.displayname, sizeof record_.displayname, "%s",
                  MakeDisplayName(desc_).c_str());
    // A text too long for its field is cut and still terminated.
    std::snprintf(record_.id, sizeof record_.id, "~%s", desc_.key.c_str());
    record_.model = model_;
}

void GCam::Wake() const {
    if (engineLink_) engineLink_->Wake();
}

bool GCam::ClaimSession(uint8_t sid) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Test and set share one lock, so two callers cannot both claim the camera. Pass a non-zero
    // sid, as 0 means free; this-> is needed because the parameter hides the method.
    if (this->sid() != 0) return false;
    SetSid(sid);
    return true;
}

uint8_t GCam::NextSessionId() const {
    return engineLink_ ? engineLink_->NextSessionId() : 0;
}

void GCam::StartHeartbeat() {
    // The tick goes first, so whoever sees the new heartbeat sid also finds a fresh tick.
    heartbeatTick_.store(ClockGetTime());
    heartbeatSid_.store(sid());
}

void GCam::EndSession() {
    // Cleared before the sid frees the camera; the other way round, this store could wipe out the
    // heartbeat of a session that had just claimed it.
    heartbeatSid_.store(0);
    SetSid(0);
}

// ---- stream engine ----

HRESULT GCam::neweng(uint8_t resolution, uint8_t format, const RoiRect& roi) {
    VLOG_DEBUG("%s", "neweng");
    if (engine()) return S_FALSE;
    FrameCallback onFrame;
    {
        std::lock_guard<std::mutex> callbacks(callbackMutex_);
        onFrame = onFrame_;
    }
    // Made outside the camera's mutex: a packet ring takes a moment to set
    // up, and the engine thread needs the mutex for this camera meanwhile.
    auto made = std::make_shared<GEng>(*this, resolution, format, roi, std::move(onFrame));
    std::lock_guard<std::mutex> lock(mutex_);
    // Another caller may have installed an engine while this one was being built; ours is then
    // dropped without being started.
    if (engine_) return S_FALSE;
    // The supervision counts from the engine's start, so a pass of the
    // engine thread before the starter's own reset finds no stale tick.
    dead_.store(false);
    lastAck_.store(0);
    streamCheckTick_.store(ClockGetTime());
    engine_ = std::move(made);
    engine_->Start();
    return S_OK;
}

HRESULT GCam::deleng() {
    VLOG_DEBUG("%s", "deleng");
    std::shared_ptr<GEng> engine;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Taking the reference out under the lock means that of two concurrent calls only one
        // stops the engine; the other returns S_FALSE.
        engine = std::move(engine_);
    }
    if (!engine) return S_FALSE;
    VLOG_DEBUG("%s: eng", "fini");
    // Runs without the mutex, since the threads being joined may need it. The statistics are read
    // afterwards, so they are final.
    engine->Stop();
    const StatsRecord stats = engine->Statistics();
    std::lock_guard<std::mutex> lock(mutex_);
    savedStats_ = stats;
    return S_OK;
}

HRESULT GCam::stop() {
    VLOG_DEBUG("%s", "stop");
    deleng();
    return S_OK;
}

std::shared_ptr<GEng> GCam::engine() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return engine_;
}

void GCam::StartStreamSupervision() {
    dead_.store(false);
    lastAck_.store(0);
    streamCheckTick_.store(ClockGetTime());
}

void GCam::ApplyStreamControl(uint32_t para, uint32_t value) {
    // The copied reference keeps the engine alive if deleng runs meanwhile. engine() locks the
    // mutex, so the caller must not hold it. With no stream the control is dropped.
    const std::shared_ptr<GEng> stream = engine();
    if (!stream) return;
    if (para == cmdid::kWaitPercent) {
        VLOG_DEBUG("%s: wait percent = %d", "put", static_cast<int>(value));
        stream->SetWaitPercent(value);
    } else if (para == cmdid::kFlush) {
        VLOG_DEBUG("%s: flush", "put");
        stream->RequestFlush();
    } else if (para == cmdid::kPause) {
        VLOG_DEBUG("%s: pause = %d", "put", value != 0 ? 1 : 0);
        stream->SetPause(value != 0);
    }
}

// ---- callbacks ----

void GCam::SetFrameCallback(FrameCallback callback) {
    std::lock_guard<std::mutex> lock(callbackMutex_);
    onFrame_ = std::move(callback);
}

void GCam::SetEventCallback(EventCallback callback) {
    // An empty function is stored as a null pointer, which PostEvent tests before calling.
    auto shared = callback ? std::make_shared<const EventCallback>(std::move(callback)) : nullptr;
    std::lock_guard<std::mutex> lock(callbackMutex_);
    onEvent_ = std::move(shared);
}

void GCam::PostEvent(uint32_t code, uint32_t value) {
    if (sid() == 0) return;
    // Raised before the function is fetched, so after clearing the callback, a count of 0 means no
    // call to the old function is still running.
    callbackUse_.fetch_add(1, std::memory_order_acq_rel);
    std::shared_ptr<const EventCallback> onEvent;
    {
        std::lock_guard<std::mutex> lock(callbackMutex_);
        onEvent = onEvent_;
    }
    // Called outside the lock, so the function may itself replace the callback; the local
    // reference keeps it alive until it returns.
    if (onEvent) (*onEvent)(code, value);
    callbackUse_.fetch_sub(1, std::memory_order_acq_rel);
}

}  // namespace vandrel
