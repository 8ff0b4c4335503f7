/*
 * Implements the state, pin lookup and graph membership of a DirectShow filter on top of the pins
 * a derived class supplies through GetPinCount and GetPin. Stop, Pause and Run change the state
 * under the shared state lock and pass the change on to connected pins only. The enumerator walks
 * the same pins by index and keeps the filter alive meanwhile. The clock is held by reference,
 * while the graph and its event sink are borrowed.
 */
#if defined(_WIN32)
#include "dshow/base/win32/base_filter.h"

#include <algorithm>
#include <atomic>
#include <cwchar>
#include <new>

#include "dshow/base/win32/standalone_object.h"

#include "dshow/base/win32/base_pin.h"

namespace vandrel::dshow {
namespace {

// The filter's pins in order, from a position; holds the filter.
class CEnumPins final : public CStandaloneObject<IEnumPins> {
  public:
    CEnumPins(CBaseFilter& filter, ULONG position)
        : CStandaloneObject(IID_IEnumPins), filter_(filter), position_(position) {
        filter_.AddRef();
    }
    ~CEnumPins() override { filter_.Release(); }

    HRESULT STDMETHODCALLTYPE Next(ULONG count, IPin** pins, ULONG* fetched) override {
        // The fetched count may be left out only when at most one pin is asked for, since S_OK or
        // S_FALSE then tells enough.
        if (!pins || (count > 1 && !fetched)) return E_POINTER;
        ULONG given = 0;
        while (given < count && static_cast<int>(position_) < filter_.GetPinCount()) {
            CBasePin* pin = filter_.GetPin(static_cast<int>(position_++));
            if (!pin) break;
            pins[given] = pin;
            // Each pin handed out carries a reference that the caller releases.
            pin->AddRef();
            ++given;
        }
        if (fetched) *fetched = given;
        return given == count ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
        const ULONG pinCount = static_cast<ULONG>(filter_.GetPinCount());
        // Skipping past the end stops at the end: with 3 pins and position 1, Skip(3) would reach
        // 4, so the position becomes 3 and the result is S_FALSE.
        if (position_ + count > pinCount) {
            position_ = pinCount;
            return S_FALSE;
        }
        position_ += count;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Reset() override {
        position_ = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clone(IEnumPins** copy) override {
        if (!copy) return E_POINTER;
        // The copy starts at the current position and moves independently from there.
        auto* made = new (std::nothrow) CEnumPins(filter_, position_);
        if (!made) return E_OUTOFMEMORY;
        made->AddRef();
        *copy = made;
        return S_OK;
    }

  private:
    CBaseFilter& filter_;
    ULONG position_;
};

}  // namespace

CBaseFilter::CBaseFilter(IUnknown* outer, std::recursive_mutex& stateLock, const CLSID& clsid)
    : CUnknown(outer), stateLock_(stateLock), clsid_(clsid) {}

CBaseFilter::~CBaseFilter() {
    if (clock_) clock_->Release();
}

HRESULT CBaseFilter::NonDelegatingQueryInterface(REFIID riid, void** out) {
    if (!out) return E_POINTER;
    if (riid == IID_IBaseFilter || riid == IID_IMediaFilter || riid == IID_IPersist)
        return GetInterface(static_cast<IBaseFilter*>(this), out);
    return CUnknown::NonDelegatingQueryInterface(riid, out);
}

HRESULT CBaseFilter::GetClassID(CLSID* clsid) {
    if (!clsid) return E_POINTER;
    *clsid = clsid_;
    return S_OK;
}

HRESULT CBaseFilter::Stop() {
    // The lock has to be recursive because Run calls Pause while holding it.
    std::lock_guard<std::recursive_mutex> hold(stateLock_);
    HRESULT result = S_OK;
    if (state_ != State_Stopped) {
        for (int i = 0; i < GetPinCount(); ++i) {
            CBasePin* pin = GetPin(i);
            if (!pin || !pin->IsConnected()) continue;
            const HRESULT hr = pin->Inactive();
            // A failing pin does not keep the others from being deactivated; the first failure is
            // kept and returned, and the filter still ends up stopped.
            if (FAILED(hr) && SUCCEEDED(result)) result = hr;
        }
    }
    state_ = State_Stopped;
    return result;
}

HRESULT CBaseFilter::Pause() {
    std::lock_guard<std::recursive_mutex> hold(stateLock_);
    // Pins are activated only when coming from stopped; going from running to paused just changes
    // the state.
    if (state_ == State_Stopped) {
        for (int i = 0; i < GetPinCount(); ++i) {
            CBasePin* pin = GetPin(i);
            if (!pin || !pin->IsConnected()) continue;
            const HRESULT hr = pin->Active();
            if (FAILED(hr)) return hr;
        }
    }
    state_ = State_Paused;
    return S_OK;
}

HRESULT CBaseFilter::Run(REFERENCE_TIME start) {
    std::lock_guard<std::recursive_mutex> hold(stateLock_);
    start_ = start;
    if (state_ == State_Stopped) {
        // Run from stopped passes through Pause first, so the pins are active before they are told
        // to run.
        const HRESULT hr = Pause();
        if (FAILED(hr)) return hr;
    }
    if (state_ != State_Running) {
        for (int i = 0; i < GetPinCount(); ++i) {
            CBasePin* pin = GetPin(i);
            if (!pin || !pin->IsConnected()) continue;
            const HRESULT hr = pin->Run(start);
            if (FAILED(hr)) return hr;
        }
    }
    state_ = State_Running;
    return S_OK;
}

// The timeout is unused: Stop, Pause and Run set the new state before they return, so there is no
// pending change to wait for.
HRESULT CBaseFilter::GetState(DWORD, FILTER_STATE* state) {
    if (!state) return E_POINTER;
    *state = state_;
    return S_OK;
}

HRESULT CBaseFilter::SetSyncSource(IReferenceClock* clock) {
    std::lock_guard<std::recursive_mutex> hold(stateLock_);
    // The new clock is referenced before the old one is released, so setting the same clock again
    // cannot destroy it in between.
    if (clock) clock->AddRef();
    if (clock_) clock_->Release();
    clock_ = clock;
    return S_OK;
}

HRESULT CBaseFilter::GetSyncSource(IReferenceClock** clock) {
    if (!clock) return E_POINTER;
    std::lock_guard<std::recursive_mutex> hold(stateLock_);
    *clock = clock_;
    // Having no clock is still a success: the caller gets null and S_OK.
    if (clock_) clock_->AddRef();
    return S_OK;
}

HRESULT CBaseFilter::EnumPins(IEnumPins** pins) {
    if (!pins) return E_POINTER;
    auto* made = new (std::nothrow) CEnumPins(*this, 0);
    if (!made) return E_OUTOFMEMORY;
    made->AddRef();
    *pins = made;
    return S_OK;
}

HRESULT CBaseFilter::FindPin(LPCWSTR id, IPin** pin) {
    if (!id || !pin) return E_POINTER;
    *pin = nullptr;
    for (int i = 0; i < GetPinCount(); ++i) {
        CBasePin* candidate = GetPin(i);
        // The pin's name serves as its identifier, and the comparison is exact, including case.
        if (candidate && candidate->Name() == id) {
            candidate->AddRef();
            *pin = candidate;
            return S_OK;
        }
    }
    return VFW_E_NOT_FOUND;
}

HRESULT CBaseFilter::QueryFilterInfo(FILTER_INFO* info) {
    if (!info) return E_POINTER;
    // Longer names are cut to leave room for the terminator: MAX_FILTER_NAME is 128, so a name of
    // 200 characters keeps 127 and the zero goes to index 127.
    const size_t length = std::min(name_.size(), size_t{MAX_FILTER_NAME - 1});
    std::wmemcpy(info->achName, name_.c_str(), length);
    info->achName[length] = 0;
    info->pGraph = graph_;
    // The structure carries a reference to the graph, which the caller must release.
    if (graph_) graph_->AddRef();
    return S_OK;
}

HRESULT CBaseFilter::JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) {
    std::lock_guard<std::recursive_mutex> hold(stateLock_);
    // A null graph means the filter is leaving: the graph and the sink are both cleared, and
    // NotifyEvent then returns E_NOTIMPL.
    graph_ = graph;
    sink_ = nullptr;
    if (graph) {
        // Held without a reference, as the graph itself is.
        if (SUCCEEDED(graph->QueryInterface(IID_IMediaEventSink, reinterpret_cast<void**>(&sink_))))
            sink_->Release();
        else
            sink_ = nullptr;
    }
    // A null name is stored as empty, since a wstring cannot be assigned from a null pointer.
    name_ = name ? name : L"";
    return S_OK;
}

HRESULT CBaseFilter::QueryVendorInfo(LPWSTR*) {
    return E_NOTIMPL;
}

HRESULT CBaseFilter::NotifyEvent(long code, LONG_PTR param1, LONG_PTR param2) {
    IMediaEventSink* sink = sink_;
    return sink ? sink->Notify(code, param1, param2) : E_NOTIMPL;
}

}  // namespace vandrel::dshow
#endif
