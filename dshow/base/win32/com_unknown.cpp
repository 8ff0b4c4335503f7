/*
 * Implements reference counting and module lifetime for COM objects. Interface calls go to owner_,
 * which is either the outer object or this object's non-delegating methods, and those alone change
 * refs_. Constructors and destructors keep the live-object count that ServerCanUnloadNow reads
 * together with the server locks.
 */
#if defined(_WIN32)
#include "dshow/base/win32/com_unknown.h"

namespace vandrel::dshow {
namespace {

std::atomic<LONG> g_objects{0};
std::atomic<LONG> g_locks{0};

}  // namespace

// The cast works because both interfaces lay out the same three slots in the same order, so AddRef
// on owner_ lands in NonDelegatingAddRef. The count starts at zero: the creator must take the
// first reference.
CUnknown::CUnknown(IUnknown* outer)
    : owner_(outer ? outer
                   : reinterpret_cast<IUnknown*>(static_cast<INonDelegatingUnknown*>(this))) {
    ++g_objects;
}

CUnknown::~CUnknown() {
    --g_objects;
}

HRESULT CUnknown::NonDelegatingQueryInterface(REFIID riid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (riid != IID_IUnknown) return E_NOINTERFACE;
    return GetInterface(reinterpret_cast<IUnknown*>(static_cast<INonDelegatingUnknown*>(this)),
                        out);
}

ULONG CUnknown::NonDelegatingAddRef() {
    return static_cast<ULONG>(++refs_);
}

ULONG CUnknown::NonDelegatingRelease() {
    const LONG left = --refs_;
    if (left == 0) {
        // Kept above zero while the destructor runs, so that an interface it
        // hands out and takes back does not delete the object twice.
        refs_ = 1;
        delete this;
        return 0;
    }
    return static_cast<ULONG>(left > 0 ? left : 1);
}

LONG CUnknown::ObjectCount() {
    return g_objects.load();
}

void CUnknown::LockServer(bool lock) {
    if (lock)
        ++g_locks;
    else
        --g_locks;
}

LONG CUnknown::ServerLocks() {
    return g_locks.load();
}

HRESULT CUnknown::GetInterface(IUnknown* face, void** out) {
    if (!out) return E_POINTER;
    *out = face;
    // Counts through the interface given, so the reference lands on the outer object for a
    // delegating interface and on this object for its non-delegating unknown.
    face->AddRef();
    return S_OK;
}

HRESULT ServerCanUnloadNow() {
    return CUnknown::ObjectCount() == 0 && CUnknown::ServerLocks() == 0 ? S_OK : S_FALSE;
}

}  // namespace vandrel::dshow
#endif
