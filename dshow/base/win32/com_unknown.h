#pragma once
// The layer's COM object root: a non-delegating unknown that counts its own
// references, and an owner (the controlling outer object when aggregated,
// else the object itself) that the object's interfaces forward their
// IUnknown methods to. The module counts live objects and server locks for
// DllCanUnloadNow.
#if defined(_WIN32)
#include <unknwn.h>
#include <windows.h>

#include <atomic>

namespace vandrel::dshow {

// The unknown of an aggregated object as its outer object holds it; the same
// three slots as IUnknown, so that it can stand for one.
struct INonDelegatingUnknown {
    virtual HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** out) = 0;
    virtual ULONG STDMETHODCALLTYPE NonDelegatingAddRef() = 0;
    virtual ULONG STDMETHODCALLTYPE NonDelegatingRelease() = 0;
};

class CUnknown : public INonDelegatingUnknown {
  public:
    // `outer` null: the object is its own owner.
    explicit CUnknown(::IUnknown* outer);
    virtual ~CUnknown();
    CUnknown(const CUnknown&) = delete;
    CUnknown& operator=(const CUnknown&) = delete;

    // IUnknown itself (the non-delegating one); anything else E_NOINTERFACE.
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** out) override;
    ULONG STDMETHODCALLTYPE NonDelegatingAddRef() override;
    // Deletes the object at the last reference.
    ULONG STDMETHODCALLTYPE NonDelegatingRelease() override;

    ::IUnknown* GetOwner() const { return owner_; }

    // Live objects of the layer and server locks: DllCanUnloadNow's counts.
    static LONG ObjectCount();
    static void LockServer(bool lock);
    static LONG ServerLocks();

  protected:
    // Hands out `face` (an interface of this object) with a reference.
    static HRESULT GetInterface(::IUnknown* face, void** out);

  private:
    ::IUnknown* const owner_;
    std::atomic<LONG> refs_{0};
};

// CanUnloadNow: S_OK with no object alive and no server lock, else S_FALSE.
HRESULT ServerCanUnloadNow();

}  // namespace vandrel::dshow

// The IUnknown methods of an interface of a CUnknown, forwarded to its owner.
#define VANDREL_DECLARE_IUNKNOWN                                                 \
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override { \
        return GetOwner()->QueryInterface(riid, out);                            \
    }                                                                            \
    ULONG STDMETHODCALLTYPE AddRef() override {                                  \
        return GetOwner()->AddRef();                                             \
    }                                                                            \
    ULONG STDMETHODCALLTYPE Release() override {                                 \
        return GetOwner()->Release();                                            \
    }
#endif
