/*
 * Manages ownership of what an AM_MEDIA_TYPE points to: a format block in task memory and a
 * counted unknown. CMediaType builds its copying, assignment and destruction on the free
 * functions, which also make the heap copies handed to enumerator callers.
 */
#if defined(_WIN32)
#include "dshow/base/win32/media_type.h"

#include <cstring>

namespace vandrel::dshow {

void FreeMediaTypeContents(AM_MEDIA_TYPE& type) {
    if (type.cbFormat != 0 || type.pbFormat) ::CoTaskMemFree(type.pbFormat);
    type.cbFormat = 0;
    type.pbFormat = nullptr;
    if (type.pUnk) type.pUnk->Release();
    type.pUnk = nullptr;
}

// Starts with a shallow copy, then replaces the borrowed format pointer with a block of its own
// and takes a reference on the unknown. A size without a block, or a block without a size, is
// normalised to no format.
bool CopyMediaTypeContents(AM_MEDIA_TYPE& target, const AM_MEDIA_TYPE& source) {
    target = source;
    if (source.cbFormat != 0 && source.pbFormat) {
        target.pbFormat = static_cast<BYTE*>(::CoTaskMemAlloc(source.cbFormat));
        if (!target.pbFormat) {
            target.cbFormat = 0;
            // This pointer was only borrowed from the source; left in place, a later free would
            // release a reference that was never taken.
            target.pUnk = nullptr;
            return false;
        }
        std::memcpy(target.pbFormat, source.pbFormat, source.cbFormat);
    } else {
        target.cbFormat = 0;
        target.pbFormat = nullptr;
    }
    if (target.pUnk) target.pUnk->AddRef();
    return true;
}

AM_MEDIA_TYPE* CreateMediaTypeCopy(const AM_MEDIA_TYPE& source) {
    auto* copy = static_cast<AM_MEDIA_TYPE*>(::CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
    if (!copy) return nullptr;
    if (!CopyMediaTypeContents(*copy, source)) {
        ::CoTaskMemFree(copy);
        return nullptr;
    }
    return copy;
}

void DeleteMediaTypeCopy(AM_MEDIA_TYPE* type) {
    if (!type) return;
    FreeMediaTypeContents(*type);
    ::CoTaskMemFree(type);
}

CMediaType::CMediaType() : AM_MEDIA_TYPE{} {
    lSampleSize = 1;
    bFixedSizeSamples = TRUE;
}

CMediaType::CMediaType(const AM_MEDIA_TYPE& type) : AM_MEDIA_TYPE{} {
    CopyMediaTypeContents(*this, type);
}

CMediaType::CMediaType(const CMediaType& type) : AM_MEDIA_TYPE{} {
    CopyMediaTypeContents(*this, type);
}

CMediaType& CMediaType::operator=(const AM_MEDIA_TYPE& type) {
    // Freeing first would destroy the source when a type is assigned to itself.
    if (&type != this) {
        FreeMediaTypeContents(*this);
        CopyMediaTypeContents(*this, type);
    }
    return *this;
}

CMediaType& CMediaType::operator=(const CMediaType& type) {
    // The cast selects the other overload; without it this operator would call itself forever.
    return *this = static_cast<const AM_MEDIA_TYPE&>(type);
}

CMediaType::~CMediaType() {
    FreeMediaTypeContents(*this);
}

// The old block is freed before the new one is requested, so on failure the type is left with no
// format.
BYTE* CMediaType::AllocFormatBuffer(ULONG size) {
    ResetFormatBuffer();
    pbFormat = static_cast<BYTE*>(::CoTaskMemAlloc(size));
    if (!pbFormat) return nullptr;
    std::memset(pbFormat, 0, size);
    cbFormat = size;
    return pbFormat;
}

void CMediaType::ResetFormatBuffer() {
    if (pbFormat) ::CoTaskMemFree(pbFormat);
    pbFormat = nullptr;
    cbFormat = 0;
}

bool CMediaType::IsFullySpecified() const {
    return majortype != GUID_NULL && subtype != GUID_NULL && formattype != GUID_NULL;
}

// GUID_NULL in partial acts as a wildcard: a partial giving only a major type matches any subtype
// and format. The format block is compared only when partial names a format type, and sizes must
// agree before the bytes are read.
bool CMediaType::MatchesPartial(const AM_MEDIA_TYPE& partial) const {
    if (partial.majortype != GUID_NULL && partial.majortype != majortype) return false;
    if (partial.subtype != GUID_NULL && partial.subtype != subtype) return false;
    if (partial.formattype != GUID_NULL) {
        if (partial.formattype != formattype || partial.cbFormat != cbFormat) return false;
        if (cbFormat != 0 && std::memcmp(partial.pbFormat, pbFormat, cbFormat) != 0) return false;
    }
    return true;
}

// Sample size, the fixed-size and compression flags and the unknown take no part in equality.
bool CMediaType::operator==(const AM_MEDIA_TYPE& other) const {
    return majortype == other.majortype && subtype == other.subtype &&
           formattype == other.formattype && cbFormat == other.cbFormat &&
           (cbFormat == 0 || std::memcmp(pbFormat, other.pbFormat, cbFormat) == 0);
}

}  // namespace vandrel::dshow
#endif
