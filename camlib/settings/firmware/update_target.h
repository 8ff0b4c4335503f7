#pragma once
// What the update engine needs of the camera it updates. The open road of the
// library implements it over a camera handle of the engine's own; the
// network transport (one firmware block through the network camera's raw
// access) joins through the two Gige operations.
#include <cstdint>
#include <memory>
#include <string>

#include "settings/firmware/update_port.h"
#include "vandrelcam.h"

namespace vandrel {

// One camera opened for the update; destroying it closes the handle.
class UpdateSession {
  public:
    virtual ~UpdateSession() = default;

    // The device open result of the camera object (negative: it failed).
    virtual HRESULT OpenResult() = 0;
    // The model's display name, as the camera reports it.
    virtual std::string ModelName() = 0;
    // The hardware version text (16 bytes at most).
    virtual HRESULT HardwareVersion(std::string& text) = 0;
    // A network camera (its flash is written in 1024-byte pages).
    virtual bool IsNetwork() const = 0;
    // LED 0: state 2 blinks with `period` ms, 0 is off. The result is not used.
    virtual void SetLed(uint16_t state, uint16_t period) = 0;
    virtual UpdatePort& Port() = 0;
    // The firmware as one block of the network camera's raw access (kind
    // 'E'): the write's result; the read's byte count or its failure.
    virtual HRESULT GigeWrite(uint32_t length, const void* data) = 0;
    virtual HRESULT GigeRead(uint32_t length, void* buffer) = 0;
};

class UpdateTarget {
  public:
    virtual ~UpdateTarget() = default;
    // Opens the camera of `id` followed by ";updatefw="; null without a handle.
    virtual std::unique_ptr<UpdateSession> Open(const std::string& id) = 0;
};

}  // namespace vandrel
