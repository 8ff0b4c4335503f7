/*
 * Settles which frame sizes a preview or still pin offers, accepts and requests buffers for.
 * ListOf reads the pin's resolution list from the camera, and most checks match a bitmap's size
 * against its entries. SetStreamFormat marks a size as fixed in the shared CameraHolder; from then
 * on ChooseTypePosition offers only the current entry and AcceptConnectionSize refuses the others.
 * Without a camera, the size checks accept only 320x240.
 */
#include "dshow/filter/pin_negotiation.h"

#include <cstdlib>

#include "dshow/filter/camera_faces.h"

namespace vandrel::dshow {
namespace {

constexpr Resolution kNoCameraResolution{320, 240, 30};

// With `exactHeight` a height of -240 (a top-down bitmap) is refused; without it the sign is
// ignored.
bool IsNoCameraSize(const BitmapFields& bitmap, bool exactHeight) {
    const int32_t height = exactHeight ? bitmap.height : std::abs(bitmap.height);
    return bitmap.width == 320 && height == 240;
}

bool SizeEquals(const BitmapFields& bitmap, uint32_t width, uint32_t height) {
    // Negative sizes are ruled out before the casts, which would turn -240 into a huge unsigned
    // number. A top-down bitmap therefore never matches here.
    return bitmap.width >= 0 && bitmap.height >= 0 &&
           static_cast<uint32_t>(bitmap.width) == width &&
           static_cast<uint32_t>(bitmap.height) == height;
}

// The pin's resolution list: the preview list, or the still list through
// the camera's still interface.
struct PinList {
    HRESULT result = S_OK;  // E_UNEXPECTED: a still pin on a camera without stills
    uint32_t count = 0;
    uint32_t current = 0;
};

PinList ListOf(PinKind pin, ICam& camera) {
    PinList list;
    if (pin == PinKind::kPreview) {
        // A failure to read the current entry does not stop the count from being read, so callers
        // must test `result` before relying on `current`.
        list.result = camera.get_eSize(&list.current);
        const HRESULT count = camera.get_ResolutionNumber();
        // A negative count is an error status; it becomes 0, an empty list, instead of wrapping to
        // a huge unsigned count.
        list.count = count > 0 ? static_cast<uint32_t>(count) : 0;
        return list;
    }
    IStillImage* still = StillImageOf(&camera);
    if (!still) {
        list.result = E_UNEXPECTED;
        return list;
    }
    list.result = still->get_eStillSize(&list.current);
    const HRESULT count = still->get_StillResolutionNumber();
    list.count = count > 0 ? static_cast<uint32_t>(count) : 0;
    return list;
}

HRESULT EntrySize(PinKind pin, ICam& camera, uint32_t index, uint32_t* width, uint32_t* height) {
    if (pin == PinKind::kPreview) return camera.get_Resolution(index, width, height);
    IStillImage* still = StillImageOf(&camera);
    return still ? still->get_StillResolution(index, width, height) : E_UNEXPECTED;
}

// The first entry of exactly `bitmap`'s size, or -1.
int FindEntry(PinKind pin, ICam& camera, uint32_t count, const BitmapFields& bitmap) {
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t width = 0, height = 0;
        // An entry whose size cannot be read is passed over, not treated as the end of the list.
        if (EntrySize(pin, camera, i, &width, &height) >= 0 && SizeEquals(bitmap, width, height))
            return static_cast<int>(i);
    }
    return -1;
}

// Returned by reference so that SetStreamFormat can set the flag in the holder itself.
uint8_t& SizeFixedFlag(PinKind pin, CameraHolder& holder) {
    return pin == PinKind::kPreview ? holder.previewSizeFixed : holder.stillSizeFixed;
}

}  // namespace

HRESULT ResolutionAt(ICam* camera, int index, bool currentSizeForm, Resolution* out) {
    if (!out) return E_POINTER;
    if (index < 0) return E_INVALIDARG;
    if (!camera) {
        if (index > 0) return kNoMoreItems;
        *out = kNoCameraResolution;
        return S_OK;
    }
    // A negative error status from get_ResolutionNumber also lands here, since `index` is at least
    // 0 by now.
    if (index >= camera->get_ResolutionNumber()) return kNoMoreItems;
    const uint32_t entry = static_cast<uint32_t>(index);
    // Filled locally and copied out at the end, so a failing call leaves the caller's `*out`
    // untouched.
    Resolution resolution;
    IInternal* internal = InternalOf(camera);
    // Without the internal interface, or with a zero or failing answer, the rate falls back to 30.
    const HRESULT fps = internal ? internal->get_MaxFrameRate(entry) : 0;
    resolution.fps = fps > 0 ? static_cast<uint32_t>(fps) : 30;
    uint32_t current = 0;
    if (currentSizeForm) {
        const HRESULT hr = camera->get_eSize(&current);
        if (hr < 0) return hr;
    }
    // In the current-size form, the selected entry reports the region's size. If entry 0 is
    // 1920x1080 with a 640x480 region, it gives 640x480 in this form and 1920x1080 otherwise;
    // other entries always give their full size.
    const HRESULT hr =
        currentSizeForm && current == entry
            ? camera->get_Roi(nullptr, nullptr, &resolution.width, &resolution.height)
            : camera->get_Resolution(entry, &resolution.width, &resolution.height);
    if (hr < 0) return hr;
    *out = resolution;
    return S_OK;
}

HRESULT ChooseTypePosition(PinKind pin, ICam* camera, const CameraHolder* holder, int position,
                           TypeChoice* out) {
    if (!out) return E_POINTER;
    if (position < 0) return E_INVALIDARG;
    if (!camera) {
        if (position > 0) return E_INVALIDARG;
        *out = {0, false};
        return S_OK;
    }
    const bool fixed =
        holder && (pin == PinKind::kPreview ? holder->previewSizeFixed : holder->stillSizeFixed);
    TypeChoice choice{position, pin == PinKind::kPreview};
    // A fixed size leaves a list of one: with entry 2 current, position 0 yields index 2 and
    // position 1 ends the enumeration.
    if (fixed) {
        if (position > 0) return kNoMoreItems;
        const PinList list = ListOf(pin, *camera);
        if (list.result < 0) return list.result;
        choice.index = static_cast<int>(list.current);
    }
    *out = choice;
    return S_OK;
}

// Tests against the size the camera delivers now, not against the whole list, so a listed
// resolution that is not in force fails.
HRESULT CheckVideoSize(PinKind pin, ICam* camera, const BitmapFields& bitmap) {
    if (!camera) return IsNoCameraSize(bitmap, false) ? S_OK : E_INVALIDARG;
    uint32_t width = 0, height = 0;
    HRESULT hr;
    if (pin == PinKind::kPreview) {
        hr = camera->get_Roi(nullptr, nullptr, &width, &height);
    } else {
        IStillImage* still = StillImageOf(camera);
        if (!still) return E_UNEXPECTED;
        hr = still->get_StillSize(&width, &height);
    }
    if (hr < 0) return hr;
    // The row count ignores the sign, so top-down bitmaps pass here although SizeEquals refuses
    // them.
    const uint32_t rows = static_cast<uint32_t>(std::abs(bitmap.height));
    return bitmap.width >= 0 && static_cast<uint32_t>(bitmap.width) == width && rows == height
               ? S_OK
               : E_INVALIDARG;
}

HRESULT AcceptConnectionSize(PinKind pin, ICam* camera, const CameraHolder& holder,
                             const BitmapFields& bitmap) {
    if (!camera) return IsNoCameraSize(bitmap, true) ? S_OK : E_INVALIDARG;
    const PinList list = ListOf(pin, *camera);
    if (list.result < 0) return list.result;
    if (list.count == 0) return E_INVALIDARG;
    int found = -1;
    if (pin == PinKind::kPreview) {
        // The current entry at the region's size, the others at full size.
        for (uint32_t i = 0; i < list.count && found < 0; ++i) {
            uint32_t width = 0, height = 0;
            // With a 640x480 region on a 1920x1080 current entry, a 640x480 bitmap matches that
            // entry and a 1920x1080 one does not. The first match wins if two entries share a
            // size.
            const HRESULT hr = i == list.current
                                   ? camera->get_Roi(nullptr, nullptr, &width, &height)
                                   : camera->get_Resolution(i, &width, &height);
            if (hr >= 0 && SizeEquals(bitmap, width, height)) found = static_cast<int>(i);
        }
    } else {
        found = FindEntry(pin, *camera, list.count, bitmap);
    }
    if (found < 0) return E_INVALIDARG;
    const uint32_t index = static_cast<uint32_t>(found);
    const bool fixed = pin == PinKind::kPreview ? holder.previewSizeFixed : holder.stillSizeFixed;
    // A size fixed earlier may be confirmed but not replaced by a connection.
    if (fixed && index != list.current) return E_INVALIDARG;
    // The camera's answer shows in the next size check.
    if (pin == PinKind::kPreview) {
        if (index != list.current) camera->put_eSize(index);
    } else {
        // ListOf has already found the still interface; without it, this function returned
        // E_UNEXPECTED above.
        StillImageOf(camera)->put_eStillSize(index);
    }
    return S_OK;
}

HRESULT SetStreamFormat(PinKind pin, ICam* camera, CameraHolder* holder, const BitmapFields& bitmap,
                        PinState state) {
    if (!camera || !holder) return IsNoCameraSize(bitmap, true) ? S_OK : E_INVALIDARG;
    const PinList list = ListOf(pin, *camera);
    if (pin == PinKind::kStill && list.result == E_UNEXPECTED) return E_UNEXPECTED;
    // Entries are compared at full size here, the current one included, unlike in
    // AcceptConnectionSize, which uses the region for it.
    const int found = FindEntry(pin, *camera, list.count, bitmap);
    if (found < 0) return E_INVALIDARG;
    if (list.result < 0) return list.result;
    const uint32_t index = static_cast<uint32_t>(found);
    // A connected pin can only confirm its present entry, and only while the filter is stopped. An
    // unconnected pin may switch the camera to another entry.
    if (state.connected) {
        if (!state.filterStopped) return kWrongState;
        if (index != list.current) return kAlreadyConnected;
    } else if (index != list.current) {
        if (pin == PinKind::kPreview)
            camera->put_eSize(index);
        else
            StillImageOf(camera)->put_eStillSize(index);
    }
    // Set even when the entry was already current, because asking for a format is what narrows the
    // later offers.
    SizeFixedFlag(pin, *holder) = 1;
    return S_OK;
}

HRESULT CurrentTypePosition(PinKind pin, ICam* camera, int* index) {
    if (!index) return E_POINTER;
    if (!camera) return E_UNEXPECTED;
    const PinList list = ListOf(pin, *camera);
    if (list.result < 0) return list.result;
    // Guards against a current index outside the list, which also covers an empty list.
    if (list.current >= list.count) return E_INVALIDARG;
    *index = static_cast<int>(list.current);
    return S_OK;
}

HRESULT DecideBuffers(PinKind pin, bool hasCamera, const BitmapFields& connected,
                      BufferRequest* request) {
    if (!request) return E_POINTER;
    if (pin == PinKind::kStill && !hasCamera) return E_UNEXPECTED;
    // A nonzero buffer count proposed by the caller is kept; the size is always overwritten with
    // the connected format's image size.
    if (request->buffers == 0) request->buffers = pin == PinKind::kPreview ? 3 : 1;
    request->bytes = static_cast<int32_t>(connected.sizeImage);
    return S_OK;
}

HRESULT CheckGrantedBuffers(const BufferRequest& asked, const BufferRequest& granted) {
    // Only the size of each buffer decides: asking for 3 of 1000 bytes and getting 1 of 1000
    // passes, while 3 of 999 fails.
    return granted.bytes < asked.bytes ? E_FAIL : S_OK;
}

}  // namespace vandrel::dshow
