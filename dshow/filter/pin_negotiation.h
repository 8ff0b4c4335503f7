#pragma once
// How the pins negotiate their media type with the camera: which resolution
// a type position stands for, which sizes a connection may take, what a
// stream-format request changes, and the buffers a connection needs. The
// preview pin offers the camera's preview resolutions (its current one at
// the region's size); the still pin the same list at full size. A null
// camera is a filter without an open camera, whose pins offer 320 × 240.
#include <cstdint>

#include "api/camera/camera_interfaces.h"
#include "dshow/filter/camera_holders.h"
#include "dshow/filter/page_lists.h"
#include "dshow/filter/video_format.h"

namespace vandrel::dshow {

constexpr HRESULT kNoMoreItems = 0x00040103;  // VFW_S_NO_MORE_ITEMS
constexpr HRESULT kWrongState = static_cast<HRESULT>(0x80040227u);
constexpr HRESULT kAlreadyConnected = static_cast<HRESULT>(0x80040204u);

struct Resolution {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t fps = 0;  // never 0
};

// The resolution of type position `index`: the camera's list (the current
// entry at the region's size in the current-size form) with its frame rate
// (30 when it gives none); 320 × 240 at 30 without a camera. S_OK, or
// kNoMoreItems past the last, E_INVALIDARG for a negative index.
HRESULT ResolutionAt(ICam* camera, int index, bool currentSizeForm, Resolution* out);

// The resolution position and form behind a pin's media type `position`:
// every resolution until the pin's size is fixed, then only its current one.
struct TypeChoice {
    int index = 0;
    bool currentSizeForm = false;
};
HRESULT ChooseTypePosition(PinKind pin, ICam* camera, const CameraHolder* holder, int position,
                           TypeChoice* out);

// A type the pin delivers now (the camera's current output size; the
// heights compared as magnitudes).
HRESULT CheckVideoSize(PinKind pin, ICam* camera, const BitmapFields& bitmap);
// A connection at `bitmap`'s size: switches the camera to that resolution
// unless the pin's size is fixed at another.
HRESULT AcceptConnectionSize(PinKind pin, ICam* camera, const CameraHolder& holder,
                             const BitmapFields& bitmap);

// A stream-format request: the resolution chosen, the pin's size fixed.
struct PinState {
    bool connected = false;
    bool filterStopped = true;
};
HRESULT SetStreamFormat(PinKind pin, ICam* camera, CameraHolder* holder, const BitmapFields& bitmap,
                        PinState state);
// The pin's current resolution position (for its current format).
HRESULT CurrentTypePosition(PinKind pin, ICam* camera, int* index);

// The buffers of a connection: a count of 0 becomes 3 (preview) or 1
// (still), each as large as one image of the connected type.
struct BufferRequest {
    int32_t buffers;
    int32_t bytes;
};
HRESULT DecideBuffers(PinKind pin, bool hasCamera, const BitmapFields& connected,
                      BufferRequest* request);
// The allocator granted less than a frame needs: E_FAIL.
HRESULT CheckGrantedBuffers(const BufferRequest& asked, const BufferRequest& granted);

}  // namespace vandrel::dshow
