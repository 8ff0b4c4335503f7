#pragma once
// CBasePin: one pin of a CBaseFilter (IPin), connecting under the filter's
// state lock: the output side proposes its own media types, then the other
// pin's, and the first that both accept is the connection's; the pin's
// IUnknown methods are its filter's, so a pin lives as long as its filter.
// CBaseOutputPin adds the downstream pin's memory input and an allocator
// agreed with it, committed while the filter is active.
#if defined(_WIN32)
#include <strmif.h>
#include <windows.h>

#include <string>

#include "dshow/base/win32/base_filter.h"
#include "dshow/base/win32/media_type.h"

namespace vandrel::dshow {

class CBasePin : public CUnknown, public IPin {
  public:
    CBasePin(CBaseFilter& filter, std::recursive_mutex& lock, const wchar_t* name,
             PIN_DIRECTION direction);
    ~CBasePin() override;

    VANDREL_DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** out) override;
    ULONG STDMETHODCALLTYPE NonDelegatingAddRef() override;
    ULONG STDMETHODCALLTYPE NonDelegatingRelease() override;

    // IPin
    HRESULT STDMETHODCALLTYPE Connect(IPin* receiver, const AM_MEDIA_TYPE* type) override;
    HRESULT STDMETHODCALLTYPE ReceiveConnection(IPin* connector,
                                                const AM_MEDIA_TYPE* type) override;
    HRESULT STDMETHODCALLTYPE Disconnect() override;
    HRESULT STDMETHODCALLTYPE ConnectedTo(IPin** pin) override;
    HRESULT STDMETHODCALLTYPE ConnectionMediaType(AM_MEDIA_TYPE* type) override;
    HRESULT STDMETHODCALLTYPE QueryPinInfo(PIN_INFO* info) override;
    HRESULT STDMETHODCALLTYPE QueryDirection(PIN_DIRECTION* direction) override;
    HRESULT STDMETHODCALLTYPE QueryId(LPWSTR* id) override;
    HRESULT STDMETHODCALLTYPE QueryAccept(const AM_MEDIA_TYPE* type) override;
    HRESULT STDMETHODCALLTYPE EnumMediaTypes(IEnumMediaTypes** types) override;
    HRESULT STDMETHODCALLTYPE QueryInternalConnections(IPin** pins, ULONG* count) override;
    HRESULT STDMETHODCALLTYPE EndOfStream() override;
    HRESULT STDMETHODCALLTYPE BeginFlush() override;
    HRESULT STDMETHODCALLTYPE EndFlush() override;
    HRESULT STDMETHODCALLTYPE NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop,
                                         double rate) override;

    // S_OK when the pin takes `type`.
    virtual HRESULT CheckMediaType(const CMediaType& type) = 0;
    // The pin's media type `position` (from 0): S_OK, or VFW_S_NO_MORE_ITEMS
    // past the last.
    virtual HRESULT GetMediaType(int position, CMediaType* type);
    virtual HRESULT SetMediaType(const CMediaType& type);
    // The connection's steps: the other pin looked at, the connection
    // completed, and what completing took undone.
    virtual HRESULT CheckConnect(IPin* pin);
    virtual HRESULT CompleteConnect(IPin* receiver);
    virtual HRESULT BreakConnect();
    // The filter leaves stopped, returns to it, runs.
    virtual HRESULT Active() { return S_OK; }
    virtual HRESULT Inactive() { return S_OK; }
    virtual HRESULT Run(REFERENCE_TIME) { return S_OK; }

    bool IsConnected() const { return connected_ != nullptr; }
    IPin* GetConnected() const { return connected_; }
    const CMediaType& CurrentMediaType() const { return type_; }
    const std::wstring& Name() const { return name_; }

  protected:
    CBaseFilter& filter_;
    std::recursive_mutex& lock_;

  private:
    HRESULT AgreeMediaType(IPin* receiver, const AM_MEDIA_TYPE* partial);
    HRESULT TryTypesOf(IPin* receiver, const AM_MEDIA_TYPE* partial, bool own);
    HRESULT AttemptConnection(IPin* receiver, const CMediaType& type);

    const std::wstring name_;
    const PIN_DIRECTION direction_;
    IPin* connected_ = nullptr;  // a reference of ours
    CMediaType type_;
};

class CBaseOutputPin : public CBasePin {
  public:
    CBaseOutputPin(CBaseFilter& filter, std::recursive_mutex& lock, const wchar_t* name);
    ~CBaseOutputPin() override;

    HRESULT CheckConnect(IPin* pin) override;
    HRESULT CompleteConnect(IPin* receiver) override;
    HRESULT BreakConnect() override;
    HRESULT Active() override;
    HRESULT Inactive() override;
    // An output pin receives no stream control from downstream.
    HRESULT STDMETHODCALLTYPE EndOfStream() override { return E_UNEXPECTED; }
    HRESULT STDMETHODCALLTYPE BeginFlush() override { return E_UNEXPECTED; }
    HRESULT STDMETHODCALLTYPE EndFlush() override { return E_UNEXPECTED; }

    // The buffers the pin needs, set on the allocator (SetProperties).
    virtual HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) = 0;

    // A free sample of the allocator, waited for; a failure once decommitted.
    HRESULT GetDeliveryBuffer(IMediaSample** sample);
    HRESULT Deliver(IMediaSample* sample);
    HRESULT DeliverEndOfStream();

  private:
    // The downstream pin's allocator, else the system's memory allocator.
    HRESULT DecideAllocator();
    HRESULT TryAllocator(IMemAllocator* allocator, ALLOCATOR_PROPERTIES& request);

    IMemInputPin* input_ = nullptr;
    IMemAllocator* allocator_ = nullptr;
};

}  // namespace vandrel::dshow
#endif
