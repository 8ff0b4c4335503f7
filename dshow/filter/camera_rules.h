#pragma once
// The filter's own bodies among the camera operations it otherwise passes to
// the open camera unchanged: the integer vignetting forms, the bit-depth and
// size changes that must not meet a streaming pin unprepared, the preset
// load, and the model name as narrow text. A null camera is a filter
// without an open camera.
#include <cstddef>
#include <cstdint>

#include "api/camera/camera_interfaces.h"
#include "dshow/filter/stream_pauser.h"
#include "win/win_types.h"

namespace vandrel::dshow {

// A pause the pins did not answer in time.
constexpr HRESULT kStreamPauseTimeout = static_cast<HRESULT>(0x800705B4u);

// Degrees (the page's integer) to the camera's amount and back, rounded to
// nearest so that a written value reads back unchanged.
double VignetAmountToCamera(int32_t degrees);
int32_t VignetAmountFromCamera(double amount);
// Percent of the half width to the camera's mid point and back, likewise.
double VignetMidPointToCamera(int32_t percent);
int32_t VignetMidPointFromCamera(double midPoint);

HRESULT PutVignetAmountInt(ICam* camera, int32_t degrees);
HRESULT GetVignetAmountInt(ICam* camera, int32_t* degrees);
HRESULT PutVignetMidPointInt(ICam* camera, int32_t percent);
HRESULT GetVignetMidPointInt(ICam* camera, int32_t* percent);

// Switches between 8 bits and the camera's deeper depth with the pins
// paused; the camera's result.
HRESULT PutBitDepth(ICam* camera, StreamPauser& pins, int32_t high);
// The pixel-format and bit-depth options change the frames' layout as
// put_BitDepth does, so they are written with the pins paused likewise;
// every other option passes straight to the camera.
HRESULT PutOption(ICam* camera, StreamPauser& pins, uint32_t id, int32_t value);
// Loads a preset, with the pins paused on a camera deeper than 8 bits.
HRESULT LoadPreset(ICam* camera, StreamPauser& pins, int32_t index);
// While the preview pin is connected the output size stays: the region may
// move, but not change size, and may be cleared only at the full size.
HRESULT PutRoi(ICam* camera, bool previewConnected, uint32_t x, uint32_t y, uint32_t width,
               uint32_t height);
// While the preview pin is connected, a resolution of another output size is
// refused, so that buffers of the old size never meet frames of the new.
HRESULT PutESize(ICam* camera, bool previewConnected, uint32_t index);

// Converts the first `chars` characters of a wide text to narrow text in
// `out` (room for `room` bytes, no terminator): the bytes written, or -1
// when they do not fit.
using NarrowConverter = int (*)(win::WideView text, char* out, size_t room);
constexpr size_t kModelNameBytes = 64;
// The model name as narrow text into a 64-byte buffer, cut at a character
// that fits: E_POINTER, E_UNEXPECTED for an empty name, else S_OK.
HRESULT ModelNameNarrow(win::WideView name, char* out, NarrowConverter convert);

// The camera timestamp a filter starts with: 0 (tick-count time) when the
// host's file name begins with "Skarvel", else 1 (also for an empty path).
int32_t DefaultCameraTimestamp(win::WideView hostPath);

}  // namespace vandrel::dshow
