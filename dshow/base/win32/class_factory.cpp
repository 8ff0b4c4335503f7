/*
 * Turns a table of class templates into COM class factories and objects. ServeClassObject finds
 * the entry for a CLSID and wraps it in a factory, whose CreateInstance passes that entry to
 * CreateFromTemplate. Factories refer to the table directly, so it must outlive them, and each
 * holds a server lock for its lifetime, which keeps ServerCanUnloadNow at S_FALSE.
 */
#if defined(_WIN32)
#include "dshow/base/win32/class_factory.h"

#include <atomic>
#include <new>

#include "dshow/base/win32/standalone_object.h"

namespace vandrel::dshow {
namespace {

class CClassFactory final : public CStandaloneObject<IClassFactory> {
  public:
    explicit CClassFactory(const CFactoryTemplate& entry)
        : CStandaloneObject(IID_IClassFactory), entry_(entry) {
        CUnknown::LockServer(true);
    }
    ~CClassFactory() override { CUnknown::LockServer(false); }

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** out) override {
        return CreateFromTemplate(entry_, outer, riid, out);
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
        CUnknown::LockServer(lock != FALSE);
        return S_OK;
    }

  private:
    const CFactoryTemplate& entry_;
};

}  // namespace

HRESULT CreateFromTemplate(const CFactoryTemplate& entry, IUnknown* outer, REFIID riid,
                           void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // An outer object must first receive the non-delegating unknown, the only interface that
    // controls the inner object's own lifetime.
    if (outer && riid != IID_IUnknown) return E_NOINTERFACE;
    HRESULT hr = S_OK;
    CUnknown* object = entry.create ? entry.create(outer, &hr) : nullptr;
    if (!object) return FAILED(hr) ? hr : E_OUTOFMEMORY;
    if (FAILED(hr)) {
        // No reference has been taken yet, so the object is deleted directly.
        delete object;
        return hr;
    }
    // New objects start at zero references. This temporary one takes the count to 1, a successful
    // query to 2, and the release back to 1 for the caller; if the query fails, the release
    // reaches zero and deletes the object.
    object->NonDelegatingAddRef();
    hr = object->NonDelegatingQueryInterface(riid, out);
    object->NonDelegatingRelease();
    return hr;
}

HRESULT ServeClassObject(const CFactoryTemplate* templates, int count, REFCLSID clsid, REFIID riid,
                         void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (riid != IID_IUnknown && riid != IID_IClassFactory) return E_NOINTERFACE;
    for (int i = 0; i < count; ++i) {
        // Entries without a CLSID are passed over.
        if (!templates[i].clsid || *templates[i].clsid != clsid) continue;
        auto* factory = new (std::nothrow) CClassFactory(templates[i]);
        if (!factory) return E_OUTOFMEMORY;
        factory->AddRef();
        const HRESULT hr = factory->QueryInterface(riid, out);
        factory->Release();
        return hr;
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

}  // namespace vandrel::dshow
#endif
