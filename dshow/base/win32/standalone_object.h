#pragma once
// The IUnknown of this layer's small COM objects that are never aggregated
// and answer one interface besides IUnknown (enumerators, class factories):
// counted by themselves and deleted with their last reference.
#include <windows.h>

#include <atomic>

namespace vandrel::dshow {

template <class Interface>
class CStandaloneObject : public Interface {
  public:
    CStandaloneObject(const CStandaloneObject&) = delete;
    CStandaloneObject& operator=(const CStandaloneObject&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (riid != IID_IUnknown && riid != iid_) return E_NOINTERFACE;
        *out = static_cast<Interface*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++refs_); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = --refs_;
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

  protected:
    // `iid` is the interface's identifier, which outlives every object.
    explicit CStandaloneObject(REFIID iid) : iid_(iid) {}
    virtual ~CStandaloneObject() = default;

  private:
    const IID& iid_;
    std::atomic<LONG> refs_{0};
};

}  // namespace vandrel::dshow
