#pragma once
// CMediaType: an AM_MEDIA_TYPE that owns its format block (task memory, as
// the system frees it) and its sample-holding unknown, copied deeply; and the
// helpers that hand media types to callers who free them the system's way.
#if defined(_WIN32)
#include <strmif.h>
#include <windows.h>

namespace vandrel::dshow {

class CMediaType : public AM_MEDIA_TYPE {
  public:
    CMediaType();
    CMediaType(const AM_MEDIA_TYPE& type);
    CMediaType(const CMediaType& type);
    CMediaType& operator=(const AM_MEDIA_TYPE& type);
    CMediaType& operator=(const CMediaType& type);
    ~CMediaType();

    // A format block of `size` zeroed bytes, replacing any: null when it
    // cannot be had.
    BYTE* AllocFormatBuffer(ULONG size);
    void ResetFormatBuffer();
    // Major type, subtype and format type all given.
    bool IsFullySpecified() const;
    // Every field `partial` gives (non-null GUIDs) is this type's.
    bool MatchesPartial(const AM_MEDIA_TYPE& partial) const;
    bool operator==(const AM_MEDIA_TYPE& other) const;
};

// Frees what a media type holds, leaving it empty (FreeMediaType).
void FreeMediaTypeContents(AM_MEDIA_TYPE& type);
// A deep copy into `target` (whose old contents are not freed): false when
// the format block cannot be had.
bool CopyMediaTypeContents(AM_MEDIA_TYPE& target, const AM_MEDIA_TYPE& source);
// A task-memory copy the caller frees with DeleteMediaType's rules; null when
// out of memory.
AM_MEDIA_TYPE* CreateMediaTypeCopy(const AM_MEDIA_TYPE& source);
// Frees a media type made by CreateMediaTypeCopy, contents and block.
void DeleteMediaTypeCopy(AM_MEDIA_TYPE* type);

}  // namespace vandrel::dshow
#endif
