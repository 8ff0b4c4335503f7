#pragma once
// CBaseFilter: the filter side of the layer (IBaseFilter, and so IMediaFilter
// and IPersist): its state (stopped, paused, running) changed under the
// filter's state lock, its pins activated on the way out of stopped and
// deactivated on the way back, the graph it joined and the clock it was
// given. A derived filter names its pins.
#if defined(_WIN32)
#include <strmif.h>
#include <vfwmsgs.h>
#include <windows.h>

#include <mutex>
#include <string>

#include "dshow/base/win32/com_unknown.h"

namespace vandrel::dshow {

class CBasePin;

class CBaseFilter : public CUnknown, public IBaseFilter {
  public:
    CBaseFilter(::IUnknown* outer, std::recursive_mutex& stateLock, const CLSID& clsid);
    ~CBaseFilter() override;

    VANDREL_DECLARE_IUNKNOWN
    // IBaseFilter, IMediaFilter and IPersist, then CUnknown's.
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** out) override;

    // IPersist
    HRESULT STDMETHODCALLTYPE GetClassID(CLSID* clsid) override;
    // IMediaFilter
    HRESULT STDMETHODCALLTYPE Stop() override;
    HRESULT STDMETHODCALLTYPE Pause() override;
    HRESULT STDMETHODCALLTYPE Run(REFERENCE_TIME start) override;
    HRESULT STDMETHODCALLTYPE GetState(DWORD timeoutMs, FILTER_STATE* state) override;
    HRESULT STDMETHODCALLTYPE SetSyncSource(IReferenceClock* clock) override;
    HRESULT STDMETHODCALLTYPE GetSyncSource(IReferenceClock** clock) override;
    // IBaseFilter
    HRESULT STDMETHODCALLTYPE EnumPins(IEnumPins** pins) override;
    HRESULT STDMETHODCALLTYPE FindPin(LPCWSTR id, IPin** pin) override;
    HRESULT STDMETHODCALLTYPE QueryFilterInfo(FILTER_INFO* info) override;
    HRESULT STDMETHODCALLTYPE JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) override;
    HRESULT STDMETHODCALLTYPE QueryVendorInfo(LPWSTR* info) override;

    virtual int GetPinCount() = 0;
    // Pin `index` (0 to GetPinCount() - 1), borrowed; null outside.
    virtual CBasePin* GetPin(int index) = 0;

    bool IsStopped() const { return state_ == State_Stopped; }
    bool IsActive() const { return state_ != State_Stopped; }
    // Tells the graph of an event (EC_ERRORABORT, ...); nothing outside one.
    HRESULT NotifyEvent(long code, LONG_PTR param1, LONG_PTR param2);
    std::recursive_mutex& StateLock() { return stateLock_; }

  protected:
    FILTER_STATE state_ = State_Stopped;
    REFERENCE_TIME start_ = 0;

  private:
    std::recursive_mutex& stateLock_;
    const CLSID clsid_;
    IReferenceClock* clock_ = nullptr;  // a reference of ours
    // The graph holds the filter, so the filter keeps no reference back.
    IFilterGraph* graph_ = nullptr;
    IMediaEventSink* sink_ = nullptr;
    std::wstring name_;
};

}  // namespace vandrel::dshow
#endif
