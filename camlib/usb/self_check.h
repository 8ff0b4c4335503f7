#pragma once
// The self check (request 0x16) that hands the pairing word to the camera and
// waits until the camera reports ready. Both give up after 2000 ms with
// 0x80070005.
#include "vandrelcam.h"

namespace vandrel {

class CUsb;

// Plain form: a 2-byte answer whose first byte is the ready status.
HRESULT CheckSelfPlain(CUsb& device);
// Bridge form: a fresh 16-bit challenge in the index; ready once the camera
// answers with exactly 4 bytes.
HRESULT CheckSelfWithChallenge(CUsb& device);

}  // namespace vandrel
