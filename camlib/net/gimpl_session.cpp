// The network device's connection: the lazy open with its session id and
// busy answer, the time-out mode that follows a debugger, the stream start
// and stop, close, and the engine's events.
#include <fstream>
#include <sstream>

#include "base/clock.h"
#include "base/log.h"
#include "net/command_ids.h"
#include "net/gimpl.h"
#include "net/gimpl_paras.h"
#include "net/net_protocol.h"

namespace vandrel {
namespace {

namespace np = netproto;

constexpr uint8_t kBusyAnswer = 'B';
constexpr uint32_t kSessionTimeoutMs = 90;
constexpr uint32_t kHighestTimeoutMode = 2;
constexpr char kStatusFile[] = "/proc/self/status";
constexpr char kTracerKey[] = "TracerPid";

}  // namespace

// ---- the debugger's time-out mode ----

bool TracedInStatus(const std::string& statusText) {
    // Expects the text of Linux's /proc/self/status, where the line "TracerPid:" gives the process
    // id of the tracer, or 0 if there is none. A text without that line counts as not traced.
    std::istringstream lines(statusText);
    std::string line;
    while (std::getline(lines, line)) {
        // The size of the array includes its closing zero, which must not take part in the
        // comparison.
        if (line.compare(0, sizeof kTracerKey - 1, kTracerKey) != 0) continue;
        const size_t colon = line.find(':');
        if (colon == std::string::npos) return false;
        size_t at = colon + 1;
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        // Digits are read by hand up to the first other character, so "TracerPid:\t1234" gives
        // 1234 and a line without digits gives 0, not traced.
        unsigned long pid = 0;
        for (; at < line.size() && line[at] >= '0' && line[at] <= '9'; ++at)
            pid = pid * 10 + static_cast<unsigned long>(line[at] - '0');
        return pid != 0;
    }
    return false;
}

bool ProcessIsTraced() {
    std::ifstream in(kStatusFile);
    // Where the status file cannot be opened, the process counts as not traced.
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    return TracedInStatus(text.str());
}

// Maps the stored mode to the camera's value: 1 forces 0, 2 forces 1, and mode 0 lets the debugger
// decide.
uint32_t TimeoutModeSent(uint32_t storedMode, bool traced) {
    if (storedMode == 1) return 0;
    if (storedMode == 2) return 1;
    // A host stopped in a debugger keeps its connection in the long mode.
    return traced ? 1 : 0;
}

HRESULT GImpl::SetGigeTimeoutMode(uint32_t mode) {
    if (mode > kHighestTimeoutMode) return E_INVALIDARG;
    // Stored before it is sent, so the mode is kept even if the Put fails and ApplyTimeoutMode can
    // send it after a later open.
    timeoutMode_ = mode;
    // The status file is read only for mode 0; the other modes do not depend on a debugger.
    const bool traced = mode == 0 && ProcessIsTraced();
    return Put(gpara::kTimeoutMode, TimeoutModeSent(mode, traced));
}

void GImpl::ApplyTimeoutMode() {
    if (HasFlag(MF_NETWORK)) SetGigeTimeoutMode(timeoutMode_);
}

// ---- open ----

HRESULT GImpl::OpenOnce(FrameSource source, FrameSink sink) {
    // The functions are stored before the open, because open() installs callbacks that can run as
    // soon as the camera sends.
    frameSource_ = std::move(source);
    frameSink_ = std::move(sink);
    return OpenDevice();
}

HRESULT GImpl::OpenDevice() {
    // E_UNEXPECTED doubles as the mark for "not tried yet". Any other result, a failure such as
    // busy included, is kept and returned without a new attempt.
    if (OpenResult() != E_UNEXPECTED) return OpenResult();
    const HRESULT hr = open();
    SetOpenResult(hr);
    if (hr >= 0) ApplyTimeoutMode();
    return hr;
}

HRESULT GImpl::open() {
    const std::shared_ptr<GCam> camera = Camera();
    if (!camera) return E_UNEXPECTED;
    const char* ip = camera->desc().ip.c_str();
    // Another handle of this library holds the camera: busy, and its session
    // stays as it is.
    if (camera->sid() != 0) {
        VLOG_ERROR("%s: busy, ip = %s", "open", ip);
        return VANDRELCAM_E_BUSY;
    }
    const uint8_t sid = camera->NextSessionId();
    if (sid == 0) return E_UNEXPECTED;  // the engine that found it is gone
    // The check of sid() above and this claim are separate steps, so another handle can get in
    // between; the claim decides who wins.
    if (!camera->ClaimSession(sid)) {
        VLOG_ERROR("%s: busy, ip = %s", "open", ip);
        return VANDRELCAM_E_BUSY;
    }
    sid_ = sid;
    HRESULT hr = OpenSession();
    if (hr < 0) {
        // A failed open gives back both the handle's and the camera's session id, otherwise the
        // camera would look busy to every later open.
        sid_ = 0;
        camera->SetSid(0);
        VLOG_ERROR("%s: err, hr = 0x%08x, ip = %s", "open", static_cast<uint32_t>(hr), ip);
        return hr;
    }
    VLOG_DEBUG("%s: ok, sid = %hhu, ip = %s", "open", sid, ip);
    // The count starts at 1 for the open session itself. close() takes that 1 away and then waits
    // for 0, so it must be set before the callbacks are installed.
    camera->callbackUseCount().store(1, std::memory_order_seq_cst);
    camera->SetFrameCallback(
        [this](const PacketSlot* const* slots, uint32_t count) { OnFrame(slots, count); });
    camera->SetEventCallback([this](uint32_t code, uint32_t value) { OnEvent(code, value); });
    camera->StartHeartbeat();
    return S_OK;
}

HRESULT GImpl::OpenSession() {
    const std::shared_ptr<GCam> camera = Camera();
    auto request = MakeRequest(np::kPut, np::kParaOpen, ValueWords{}, kSessionTimeoutMs);
    const HRESULT hr = camera->PutEnqueue(request, true);
    if (hr < 0) return hr;
    // The camera answers "O"; a camera another host holds puts 'B' behind it.
    if (!request->payload.empty() && request->payload[0] == kBusyAnswer) return VANDRELCAM_E_BUSY;
    return S_OK;
}

bool GImpl::IsOpen() const {
    HRESULT hr;
    return Session(hr) != nullptr;
}

// ---- stream ----

HRESULT GImpl::StartStream(int32_t resolution) {
    // Pipeline, trigger mode and pause state are set before the engine is created. SetStreaming
    // skips these steps and only starts or stops the stream.
    InitPipeLineStep1(static_cast<uint8_t>(resolution));
    ApplyTriggerMode(0);
    Put(gpara::kPause, 0);
    HRESULT hr;
    const std::shared_ptr<GCam> camera = Session(hr);
    if (!camera) return hr;
    if (camera->engine()) {
        VLOG_ERROR("%s: busy, ip = %s", "start", camera->desc().ip.c_str());
        return VANDRELCAM_E_BUSY;
    }
    const DeviceRect& t = TransferRect();
    hr = camera->neweng(ResolutionIndex(), pixelFormat, RoiRect{t.left, t.top, t.right, t.bottom});
    // Anything but S_OK counts as a failure. A positive code is turned into busy, so that the
    // caller does not take it for success.
    if (hr != S_OK) {
        VLOG_ERROR("%s: neweng failed", "start");
        camera->stop();
        return hr < 0 ? hr : VANDRELCAM_E_BUSY;
    }
    camera->StartStreamSupervision();
    return S_OK;
}

void GImpl::StopStream() {
    HRESULT hr;
    if (const std::shared_ptr<GCam> camera = Session(hr)) camera->stop();
}

HRESULT GImpl::SetStreaming(uint8_t on) {
    HRESULT hr;
    const std::shared_ptr<GCam> camera = Session(hr);
    if (!camera) return hr;
    if (!on) return camera->stop();
    // A stream that already runs is not an error here, whereas StartStream answers busy.
    if (camera->engine()) return S_FALSE;
    const DeviceRect& t = TransferRect();
    hr = camera->neweng(ResolutionIndex(), pixelFormat, RoiRect{t.left, t.top, t.right, t.bottom});
    if (hr == S_OK) camera->StartStreamSupervision();
    return hr;
}

// ---- close ----

void GImpl::close() {
    const std::shared_ptr<GCam> camera = Camera();
    const uint8_t sid = sid_.load();
    VLOG_DEBUG("%s: sid = %hhu, ip = %s", "close", sid, camera ? camera->desc().ip.c_str() : "");
    // Only the handle whose id the camera still carries may end the session. Otherwise the camera
    // is left alone and just this object's own state is cleared.
    if (camera && sid != 0 && camera->sid() == sid) {
        // The stream is stopped and the close requests go out while the session still exists;
        // EndSession comes last. The results of the requests are not looked at, so closing goes on
        // even if the camera no longer answers.
        camera->stop();
        for (uint32_t para : {np::kParaClose, cmdid::kEmptyQueue})
            camera->PutEnqueue(MakeRequest(np::kPut, para, ValueWords{}, kSessionTimeoutMs), true);
        // No callback starts once they are cleared; those in flight are
        // waited for, so none runs into an object that is going.
        camera->SetFrameCallback(nullptr);
        camera->SetEventCallback(nullptr);
        std::atomic<int32_t>& uses = camera->callbackUseCount();
        // Takes away the 1 set by open(). What remains are callbacks in flight: with two running,
        // the count goes from 3 to 2 and the loop waits until both have left.
        uses.fetch_sub(1, std::memory_order_acq_rel);
        while (uses.load(std::memory_order_acquire) > 0) SleepMs(1);
        camera->EndSession();
    }
    sid_ = 0;
    frameSource_ = nullptr;
    frameSink_ = nullptr;
    // Stored atomically because other threads may be fetching the pointer at the same moment.
    std::atomic_store(&camera_, std::shared_ptr<GCam>());
}

// ---- events ----

void GImpl::SetEventFunction(std::function<void(uint32_t)> function) {
    eventFunction_ = std::move(function);
}

void GImpl::OnEvent(uint32_t code, uint32_t) {
    VLOG_DEBUG("%s: 0x%x", "EvtCallback", code);
    // Events that arrive while no function is set are dropped after the log line.
    if (eventFunction_) eventFunction_(code);
}

}  // namespace vandrel
