#pragma once
// The secondary camera interfaces of a COM object (the filter or a pin):
// their IUnknown is the object's own, their camera the filter's, and the
// model name is converted to narrow text in the user's code page.
#if defined(_WIN32)
#include <windows.h>

#include "dshow/filter/secondary_faces.h"
#include "dshow/filter/win32/filter_interfaces.h"

namespace vandrel::dshow {

// The first characters of `text` in the user's code page; -1 when they do
// not fit in `room` bytes.
inline int AnsiText(win::WideView text, char* out, size_t room) {
    if (text.empty()) return 0;
    const int bytes = ::WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                                            out, static_cast<int>(room), nullptr, nullptr);
    return bytes > 0 ? bytes : -1;
}

// `Owner` has FilterCamera(), FilterPauser(), ModelName() and GetOwner().
template <typename Owner>
class ComFaceOwner final : public FaceOwner {
  public:
    explicit ComFaceOwner(Owner& owner) : owner_(owner) {}
    ICam* FilterCamera() override { return owner_.FilterCamera(); }
    StreamPauser& FilterPauser() override { return owner_.FilterPauser(); }
    win::WideView ModelName() override { return owner_.ModelName(); }
    HRESULT OwnerQueryInterface(const Iid& iid, void** out) override {
        return owner_.GetOwner()->QueryInterface(AsGuid(iid), out);
    }
    uint32_t OwnerAddRef() override { return owner_.GetOwner()->AddRef(); }
    uint32_t OwnerRelease() override { return owner_.GetOwner()->Release(); }

  private:
    Owner& owner_;
};

// Hands out the secondary face of `riid`, if it is one: S_OK, else S_FALSE.
inline HRESULT SecondaryFace(SecondaryFaces& faces, REFIID riid, void** out) {
    void* face = faces.Face(AsIid(riid));
    if (!face) return S_FALSE;
    // The faces' first three slots are IUnknown's.
    auto* unknown = static_cast<::IUnknown*>(face);
    unknown->AddRef();
    *out = unknown;
    return S_OK;
}

}  // namespace vandrel::dshow
#endif
