/*
 * Streams samples from each connected pin on a worker of its own. Active commits the allocator
 * through the base class and then starts the worker, which runs DoBufferProcessingLoop: get a
 * buffer, fill it, deliver it, and look for a command before the next one. The pin list is shared
 * under the filter's state lock, the same mutex the pins are given as their lock.
 */
#if defined(_WIN32)
#include "dshow/base/win32/source_filter.h"

#include <evcode.h>

#include "win/win32/win32_services.h"

namespace vandrel::dshow {
namespace {

// The value of E_UNEXPECTED in the channel's result type.
constexpr int32_t kUnexpected = static_cast<int32_t>(0x8000FFFFu);

}  // namespace

// ---- CSource ----

CSource::CSource(IUnknown* outer, const CLSID& clsid) : CBaseFilter(outer, stateLock_, clsid) {}

CSource::~CSource() {
    for (CSourceStream* pin : pins_) delete pin;
}

int CSource::GetPinCount() {
    std::lock_guard<std::recursive_mutex> hold(stateLock_);
    return static_cast<int>(pins_.size());
}

CBasePin* CSource::GetPin(int index) {
    std::lock_guard<std::recursive_mutex> hold(stateLock_);
    if (index < 0 || index >= static_cast<int>(pins_.size())) return nullptr;
    return pins_[static_cast<size_t>(index)];
}

void CSource::AddPin(CSourceStream* pin) {
    std::lock_guard<std::recursive_mutex> hold(stateLock_);
    pins_.push_back(pin);
}

// ---- CSourceStream ----

CSourceStream::CSourceStream(CSource& filter, const wchar_t* name)
    : CBaseOutputPin(filter, filter.StateLock(), name),
      worker_(win::Win32Events(), win::Win32Threads()) {
    // From here the filter owns the pin and deletes it in its destructor, so a pin must be made
    // with new and deleted by nobody else.
    filter.AddPin(this);
}

CSourceStream::~CSourceStream() {
    worker_.Deactivate();
}

HRESULT CSourceStream::Active() {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    // An unconnected pin has nowhere to deliver, so it succeeds without a thread and does not hold
    // up the filter's other pins.
    if (!IsConnected()) return S_OK;
    if (worker_.ThreadExists()) return S_FALSE;
    HRESULT hr = CBaseOutputPin::Active();
    if (FAILED(hr)) return hr;
    hr = worker_.Activate(*this);
    // Without a thread the allocator must not stay committed, so the base activation is undone.
    if (FAILED(hr)) CBaseOutputPin::Inactive();
    return hr;
}

HRESULT CSourceStream::Inactive() {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (!IsConnected()) return S_OK;
    const HRESULT hr = CBaseOutputPin::Inactive();
    worker_.Deactivate();
    return hr;
}

bool CSourceStream::AnswerPendingCommand() {
    WorkerCommand command;
    if (!Channel().CheckRequest(&command)) return false;
    // A stop gets no reply here: it stays pending, still readable once the loop has returned.
    if (command == WorkerCommand::kStop) return true;
    const bool known = command == WorkerCommand::kRun || command == WorkerCommand::kPause;
    // An init or exit that arrives in mid-stream is answered with the error, and streaming goes
    // on.
    Channel().Reply(known ? 0 : kUnexpected);
    return false;
}

int32_t CSourceStream::DoBufferProcessingLoop() {
    for (;;) {
        if (AnswerPendingCommand()) return 0;
        IMediaSample* sample = nullptr;
        if (FAILED(GetDeliveryBuffer(&sample)) || !sample) {
            // Decommitted on the way to a stop: the stop is pending or comes.
            ::Sleep(1);
            continue;
        }
        HRESULT hr = FillBuffer(sample);
        if (hr == S_OK) {
            hr = Deliver(sample);
            sample->Release();
            // Downstream refused: it will not take more.
            if (hr != S_OK) return 0;
            continue;
        }
        sample->Release();
        // S_FALSE and failures both end the stream here; only a failure also raises EC_ERRORABORT,
        // after the end of stream has gone downstream.
        DeliverEndOfStream();
        if (FAILED(hr)) filter_.NotifyEvent(EC_ERRORABORT, hr, 0);
        return 0;
    }
}

}  // namespace vandrel::dshow
#endif
