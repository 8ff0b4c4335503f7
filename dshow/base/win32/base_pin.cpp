/*
 * Negotiates connections between filter pins and, on the output side, moves samples downstream.
 * Connect runs AgreeMediaType, which walks candidate types through TryTypesOf and hands each to
 * AttemptConnection; that calls the virtual steps CheckConnect, CheckMediaType, SetMediaType and
 * CompleteConnect, with BreakConnect undoing a failed try. The receiving side goes through the
 * same steps in ReceiveConnection. Output pins hook in there to fetch the peer's memory input and
 * settle an allocator, which Active must commit before GetDeliveryBuffer can yield samples for
 * Deliver. Connecting and disconnecting need a stopped filter and hold the shared recursive lock.
 */
#if defined(_WIN32)
#include "dshow/base/win32/base_pin.h"

#include <algorithm>
#include <atomic>
#include <cwchar>
#include <new>

#include "dshow/base/win32/standalone_object.h"

#include <uuids.h>

namespace vandrel::dshow {
namespace {

// The pin's media types in order, from a position; holds the pin.
class CEnumMediaTypes final : public CStandaloneObject<IEnumMediaTypes> {
  public:
    CEnumMediaTypes(CBasePin& pin, ULONG position)
        : CStandaloneObject(IID_IEnumMediaTypes), pin_(pin), position_(position) {
        // Pin references are forwarded to the filter's owner, so an enumerator that a client still
        // holds keeps the whole filter alive and pin_ valid.
        pin_.AddRef();
    }
    ~CEnumMediaTypes() override { pin_.Release(); }

    // Copies types out until count is reached or the pin has no more. With three types, position 2
    // and count 3, one copy is given, fetched becomes 1, the position moves to 3 and the result is
    // S_FALSE. The caller owns each copy.
    HRESULT STDMETHODCALLTYPE Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) override {
        if (!types || (count > 1 && !fetched)) return E_POINTER;
        ULONG given = 0;
        while (given < count) {
            CMediaType type;
            // The end of the list is VFW_S_NO_MORE_ITEMS, a success code, so the test must be
            // against S_OK; SUCCEEDED would never stop here.
            if (pin_.GetMediaType(static_cast<int>(position_), &type) != S_OK) break;
            AM_MEDIA_TYPE* copy = CreateMediaTypeCopy(type);
            if (!copy) break;
            types[given++] = copy;
            ++position_;
        }
        if (fetched) *fetched = given;
        return given == count ? S_OK : S_FALSE;
    }
    // Steps one type at a time because the pin offers no count. Skipping past the end leaves the
    // position just after the last type and returns S_FALSE.
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
        for (ULONG i = 0; i < count; ++i) {
            CMediaType type;
            if (pin_.GetMediaType(static_cast<int>(position_), &type) != S_OK) return S_FALSE;
            ++position_;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Reset() override {
        position_ = 0;
        return S_OK;
    }
    // The clone starts at the current position, then moves independently, and takes its own
    // reference on the pin.
    HRESULT STDMETHODCALLTYPE Clone(IEnumMediaTypes** copy) override {
        if (!copy) return E_POINTER;
        auto* made = new (std::nothrow) CEnumMediaTypes(pin_, position_);
        if (!made) return E_OUTOFMEMORY;
        made->AddRef();
        *copy = made;
        return S_OK;
    }

  private:
    CBasePin& pin_;
    ULONG position_;
};

// Takes the pointer by reference and clears it, so a second call on the same member does nothing.
// The cleanup paths rely on this, since BreakConnect can run when little or nothing was acquired.
template <class T>
void ReleaseInto(T*& held) {
    if (held) held->Release();
    held = nullptr;
}

}  // namespace

// ---- CBasePin ----

CBasePin::CBasePin(CBaseFilter& filter, std::recursive_mutex& lock, const wchar_t* name,
                   PIN_DIRECTION direction)
    : CUnknown(nullptr),
      filter_(filter),
      lock_(lock),
      name_(name ? name : L""),
      direction_(direction) {}

// Only drops the peer reference: a virtual BreakConnect called from here would no longer reach the
// derived class's override.
CBasePin::~CBasePin() {
    ReleaseInto(connected_);
}

HRESULT CBasePin::NonDelegatingQueryInterface(REFIID riid, void** out) {
    if (!out) return E_POINTER;
    if (riid == IID_IPin) return GetInterface(static_cast<IPin*>(this), out);
    return CUnknown::NonDelegatingQueryInterface(riid, out);
}

// CUnknown's own counter is left untouched, so its delete at zero does not run for a pin. The pin
// is its own owner, and calls through IPin therefore arrive here by virtual dispatch and go on to
// the filter's owner.
ULONG CBasePin::NonDelegatingAddRef() {
    return filter_.GetOwner()->AddRef();
}

ULONG CBasePin::NonDelegatingRelease() {
    return filter_.GetOwner()->Release();
}

HRESULT CBasePin::Connect(IPin* receiver, const AM_MEDIA_TYPE* type) {
    if (!receiver) return E_POINTER;
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (connected_) return VFW_E_ALREADY_CONNECTED;
    if (!filter_.IsStopped()) return VFW_E_NOT_STOPPED;
    return AgreeMediaType(receiver, type);
}

// A fully specified type gets exactly one attempt, and its error code goes back to the caller.
// With a partial or null type both lists are tried, and the individual failures collapse into
// VFW_E_NO_ACCEPTABLE_TYPES.
HRESULT CBasePin::AgreeMediaType(IPin* receiver, const AM_MEDIA_TYPE* partial) {
    if (partial) {
        const CMediaType given(*partial);
        if (given.IsFullySpecified()) return AttemptConnection(receiver, given);
    }
    // Ours first, then the receiver's.
    if (SUCCEEDED(TryTypesOf(receiver, partial, true))) return S_OK;
    if (SUCCEEDED(TryTypesOf(receiver, partial, false))) return S_OK;
    return VFW_E_NO_ACCEPTABLE_TYPES;
}

// Tries one pin's list until an attempt succeeds. If the list is A, B and partial fits only B, A
// is skipped without contacting the receiver and B is attempted. An empty list, or one with no
// match, leaves E_FAIL, which sends AgreeMediaType on to the other list.
HRESULT CBasePin::TryTypesOf(IPin* receiver, const AM_MEDIA_TYPE* partial, bool own) {
    IEnumMediaTypes* types = nullptr;
    if (FAILED((own ? static_cast<IPin*>(this) : receiver)->EnumMediaTypes(&types)) || !types)
        return E_FAIL;
    HRESULT result = E_FAIL;
    AM_MEDIA_TYPE* next = nullptr;
    while (FAILED(result) && types->Next(1, &next, nullptr) == S_OK) {
        const CMediaType candidate(*next);
        // The candidate is already a deep copy, so the enumerator's block can be freed before the
        // attempt; every later path, including continue, then has nothing left to free.
        DeleteMediaTypeCopy(next);
        if (partial && !candidate.MatchesPartial(*partial)) continue;
        result = AttemptConnection(receiver, candidate);
    }
    types->Release();
    return result;
}

// One complete try with one type. Each failure path runs BreakConnect, so the next candidate
// starts with no leftovers from this one.
HRESULT CBasePin::AttemptConnection(IPin* receiver, const CMediaType& type) {
    HRESULT hr = CheckConnect(receiver);
    if (FAILED(hr)) {
        BreakConnect();
        return hr;
    }
    if (CheckMediaType(type) != S_OK) {
        BreakConnect();
        return VFW_E_TYPE_NOT_ACCEPTED;
    }
    // Set before the receiver is called, so that a receiver asking back through ConnectedTo or
    // ConnectionMediaType sees the pending connection. The lock is recursive, which lets such a
    // call on the same thread through.
    connected_ = receiver;
    connected_->AddRef();
    SetMediaType(type);
    hr = receiver->ReceiveConnection(static_cast<IPin*>(this), &type);
    if (SUCCEEDED(hr)) {
        hr = CompleteConnect(receiver);
        if (SUCCEEDED(hr)) return S_OK;
        // The receiver has already accepted and holds its side of the connection, so it must be
        // told to let go when our own completion fails.
        receiver->Disconnect();
    }
    ReleaseInto(connected_);
    BreakConnect();
    return FAILED(hr) ? hr : E_FAIL;
}

// The passive half, called by the connecting pin. A wrong direction returns before CheckConnect
// has acquired anything; later failures fall through to BreakConnect.
HRESULT CBasePin::ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* type) {
    if (!connector || !type) return E_POINTER;
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (connected_) return VFW_E_ALREADY_CONNECTED;
    if (!filter_.IsStopped()) return VFW_E_NOT_STOPPED;
    PIN_DIRECTION other;
    if (FAILED(connector->QueryDirection(&other)) || other == direction_)
        return VFW_E_INVALID_DIRECTION;
    HRESULT hr = CheckConnect(connector);
    const CMediaType given(*type);
    if (SUCCEEDED(hr) && CheckMediaType(given) != S_OK) hr = VFW_E_TYPE_NOT_ACCEPTED;
    if (SUCCEEDED(hr)) {
        connected_ = connector;
        connected_->AddRef();
        SetMediaType(given);
        hr = CompleteConnect(connector);
        if (SUCCEEDED(hr)) return S_OK;
        ReleaseInto(connected_);
    }
    BreakConnect();
    return hr;
}

// S_FALSE means there was nothing to disconnect. BreakConnect runs while connected_ is still set,
// so an override can still reach the peer; the reference is dropped afterwards.
HRESULT CBasePin::Disconnect() {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (!filter_.IsStopped()) return VFW_E_NOT_STOPPED;
    if (!connected_) return S_FALSE;
    BreakConnect();
    ReleaseInto(connected_);
    return S_OK;
}

// The caller receives its own reference and must release it. When unconnected, the output is set
// to null along with the error.
HRESULT CBasePin::ConnectedTo(IPin** pin) {
    if (!pin) return E_POINTER;
    std::lock_guard<std::recursive_mutex> hold(lock_);
    *pin = connected_;
    if (!connected_) return VFW_E_NOT_CONNECTED;
    connected_->AddRef();
    return S_OK;
}

HRESULT CBasePin::ConnectionMediaType(AM_MEDIA_TYPE* type) {
    if (!type) return E_POINTER;
    std::lock_guard<std::recursive_mutex> hold(lock_);
    // type_ keeps its last value after a disconnect, so the connection itself has to be tested,
    // not the type.
    if (!connected_) {
        *type = AM_MEDIA_TYPE{};
        return VFW_E_NOT_CONNECTED;
    }
    return CopyMediaTypeContents(*type, type_) ? S_OK : E_OUTOFMEMORY;
}

// The filter pointer carries a reference that the caller must release. A name longer than
// MAX_PIN_NAME - 1 characters is cut to leave room for the terminator.
HRESULT CBasePin::QueryPinInfo(PIN_INFO* info) {
    if (!info) return E_POINTER;
    info->pFilter = &filter_;
    filter_.AddRef();
    const size_t length = std::min(name_.size(), size_t{MAX_PIN_NAME - 1});
    std::wmemcpy(info->achName, name_.c_str(), length);
    info->achName[length] = 0;
    info->dir = direction_;
    return S_OK;
}

HRESULT CBasePin::QueryDirection(PIN_DIRECTION* direction) {
    if (!direction) return E_POINTER;
    *direction = direction_;
    return S_OK;
}

HRESULT CBasePin::QueryId(LPWSTR* id) {
    if (!id) return E_POINTER;
    // Counts the terminator: a two-character name needs (2 + 1) * 2 = 6 bytes. The caller frees
    // the string with CoTaskMemFree.
    const size_t bytes = (name_.size() + 1) * sizeof(wchar_t);
    *id = static_cast<LPWSTR>(::CoTaskMemAlloc(bytes));
    if (!*id) return E_OUTOFMEMORY;
    std::wmemcpy(*id, name_.c_str(), name_.size() + 1);
    return S_OK;
}

HRESULT CBasePin::QueryAccept(const AM_MEDIA_TYPE* type) {
    if (!type) return E_POINTER;
    // Any answer other than S_OK, failures included, becomes S_FALSE.
    return CheckMediaType(CMediaType(*type)) == S_OK ? S_OK : S_FALSE;
}

HRESULT CBasePin::EnumMediaTypes(IEnumMediaTypes** types) {
    if (!types) return E_POINTER;
    auto* made = new (std::nothrow) CEnumMediaTypes(*this, 0);
    if (!made) return E_OUTOFMEMORY;
    made->AddRef();
    *types = made;
    return S_OK;
}

HRESULT CBasePin::QueryInternalConnections(IPin**, ULONG*) {
    // By DirectShow convention this tells the graph that every input pin connects to every output
    // pin of the filter.
    return E_NOTIMPL;
}

HRESULT CBasePin::EndOfStream() {
    return S_OK;
}

HRESULT CBasePin::BeginFlush() {
    return S_OK;
}

HRESULT CBasePin::EndFlush() {
    return S_OK;
}

HRESULT CBasePin::NewSegment(REFERENCE_TIME, REFERENCE_TIME, double) {
    return S_OK;
}

// By default the pin proposes no types, so its enumerator is empty and a connection made from it
// relies on the other pin's list.
HRESULT CBasePin::GetMediaType(int, CMediaType*) {
    return VFW_S_NO_MORE_ITEMS;
}

HRESULT CBasePin::SetMediaType(const CMediaType& type) {
    type_ = type;
    return S_OK;
}

HRESULT CBasePin::CheckConnect(IPin* pin) {
    PIN_DIRECTION other;
    if (FAILED(pin->QueryDirection(&other)) || other == direction_) return VFW_E_INVALID_DIRECTION;
    return S_OK;
}

HRESULT CBasePin::CompleteConnect(IPin*) {
    return S_OK;
}

HRESULT CBasePin::BreakConnect() {
    return S_OK;
}

// ---- CBaseOutputPin ----

CBaseOutputPin::CBaseOutputPin(CBaseFilter& filter, std::recursive_mutex& lock, const wchar_t* name)
    : CBasePin(filter, lock, name, PINDIR_OUTPUT) {}

CBaseOutputPin::~CBaseOutputPin() {
    ReleaseInto(allocator_);
    ReleaseInto(input_);
}

// Runs once per candidate type, so the memory input is fetched anew for each attempt. A peer
// without IMemInputPin is refused, since samples are delivered through that interface.
HRESULT CBaseOutputPin::CheckConnect(IPin* pin) {
    const HRESULT hr = CBasePin::CheckConnect(pin);
    if (FAILED(hr)) return hr;
    ReleaseInto(input_);
    if (FAILED(pin->QueryInterface(IID_IMemInputPin, reinterpret_cast<void**>(&input_)))) {
        input_ = nullptr;
        return E_NOINTERFACE;
    }
    return S_OK;
}

// A failure to agree on an allocator fails the connection attempt as a whole.
HRESULT CBaseOutputPin::CompleteConnect(IPin*) {
    return DecideAllocator();
}

HRESULT CBaseOutputPin::BreakConnect() {
    // Decommitting before the release makes a thread waiting in GetBuffer return with an error.
    // Both members may be null here, because this also cleans up after a failed CheckConnect.
    if (allocator_) allocator_->Decommit();
    ReleaseInto(allocator_);
    ReleaseInto(input_);
    return S_OK;
}

// The buffer properties are settled before the downstream pin is notified, and allocator_ is
// stored only once both accept. A refusal thus leaves it null for the next allocator. Needs input_
// set.
HRESULT CBaseOutputPin::TryAllocator(IMemAllocator* allocator, ALLOCATOR_PROPERTIES& request) {
    HRESULT hr = DecideBufferSize(allocator, &request);
    if (SUCCEEDED(hr)) hr = input_->NotifyAllocator(allocator, FALSE);
    if (FAILED(hr)) return hr;
    allocator_ = allocator;
    allocator_->AddRef();
    return S_OK;
}

HRESULT CBaseOutputPin::DecideAllocator() {
    if (!input_) return E_UNEXPECTED;
    ALLOCATOR_PROPERTIES request{};
    // The result is ignored because a pin may have no requirements; the request then stays zeroed,
    // with the alignment raised to 1 below.
    input_->GetAllocatorRequirements(&request);
    if (request.cbAlign == 0) request.cbAlign = 1;
    IMemAllocator* allocator = nullptr;
    if (SUCCEEDED(input_->GetAllocator(&allocator)) && allocator) {
        const HRESULT hr = TryAllocator(allocator, request);
        // Drops the local reference; on success TryAllocator has taken one of its own. A refused
        // allocator falls through to the system one.
        allocator->Release();
        if (SUCCEEDED(hr)) return S_OK;
    }
    allocator = nullptr;
    HRESULT hr = ::CoCreateInstance(CLSID_MemoryAllocator, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_IMemAllocator, reinterpret_cast<void**>(&allocator));
    if (FAILED(hr)) return hr;
    hr = TryAllocator(allocator, request);
    allocator->Release();
    return hr;
}

HRESULT CBaseOutputPin::Active() {
    return allocator_ ? allocator_->Commit() : VFW_E_NO_ALLOCATOR;
}

HRESULT CBaseOutputPin::Inactive() {
    return allocator_ ? allocator_->Decommit() : VFW_E_NO_ALLOCATOR;
}

HRESULT CBaseOutputPin::GetDeliveryBuffer(IMediaSample** sample) {
    if (!sample) return E_POINTER;
    *sample = nullptr;
    // Null times and zero flags make this a plain blocking request for a free buffer.
    return allocator_ ? allocator_->GetBuffer(sample, nullptr, nullptr, 0) : VFW_E_NO_ALLOCATOR;
}

HRESULT CBaseOutputPin::Deliver(IMediaSample* sample) {
    return input_ ? input_->Receive(sample) : VFW_E_NOT_CONNECTED;
}

HRESULT CBaseOutputPin::DeliverEndOfStream() {
    IPin* connected = GetConnected();
    return connected ? connected->EndOfStream() : VFW_E_NOT_CONNECTED;
}

}  // namespace vandrel::dshow
#endif
