#pragma once
// What the lens controller needs from outside: the camera's lens command
// channel, and its clock and sleeps (tests run the controller on a clock of
// their own, so a search takes no real time).
#include <cstdint>

#include "vandrelcam.h"

namespace vandrel::lens {

class LensLink {
  public:
    virtual ~LensLink() = default;
    virtual HRESULT Write(uint16_t code, uint16_t value) = 0;
    virtual HRESULT Read(uint16_t code, uint16_t* value) = 0;
};

class LensTiming {
  public:
    virtual ~LensTiming() = default;
    virtual void SleepMs(uint32_t ms);
    virtual uint32_t NowMs();
};

// The real clock and sleeps.
LensTiming& SystemLensTiming();

// Name of a known lens, or null.
using LensNameOf = const char* (*)(uint16_t lensId);

}  // namespace vandrel::lens
