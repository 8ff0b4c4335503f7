#pragma once
// The camera-control properties a host sets through the standard
// interfaces: only the exposure, as a base-2 exponent of seconds
// (Exposure) or in microseconds (ExposureRelative); every other property is
// "not found". A null camera is a filter without an open camera.
#include <array>
#include <cstdint>

#include "api/camera/camera_interfaces.h"
#include "dshow/filter/proc_amp.h"

namespace vandrel::dshow {

constexpr int32_t kCameraControlExposure = 4;
constexpr int32_t kLowestExponent = -19, kHighestExponent = 11;
// Exponents a request may carry: those the table reaches, and a little past.
constexpr int32_t kLowestSetExponent = -31, kHighestSetExponent = 12;

// t(k) = floor(10^6 × 2^(k − 19)) µs for k = 0 … 30.
const std::array<uint32_t, 31>& ExposureExponentTable();
// The smallest k with t(k) ≥ `us`, less 19; above the table, 11.
int32_t ExponentOfMicroseconds(uint32_t us);
// 10^6 × 2^n, or 10^6 / 2^-n for negative n; false outside −31 … 12.
bool MicrosecondsOfExponent(int32_t exponent, uint32_t* us);

// Property 4 of the camera-control interface (and the Exposure methods).
HRESULT ExposureGet(ICam* camera, int32_t* value, int32_t* flags);
HRESULT ExposureSet(ICam* camera, int32_t value, int32_t flags);
HRESULT ExposureGetRange(ICam* camera, RangeOut range);
// The exposure time in microseconds (the ExposureRelative methods).
HRESULT ExposureRelativeGet(ICam* camera, int32_t* value, int32_t* flags);
HRESULT ExposureRelativeSet(ICam* camera, int32_t value, int32_t flags);
HRESULT ExposureRelativeGetRange(ICam* camera, RangeOut range);

}  // namespace vandrel::dshow
