#pragma once
// CIoUsb: the input/output-line unit of the USB cameras that have one. Each
// I/O type becomes control-register reads (0xEAxx) and writes (0xECxx) of
// the camera; read types are odd, write types even. Time values are
// microseconds on the host and ticks of the unit's clock on the camera, a
// tick count split over two registers (high 16 bits first).
//
// The unit keeps what the camera cannot be asked for (the trigger source,
// the delays, the line values and inverter bits it last wrote); it takes no
// lock: the camera object calls it on the caller's thread.
#include <array>
#include <cstdint>

#include "settings/io_settings.h"
#include "usb/cusb.h"

namespace vandrel {

class CIoUsb : public IoLines {
  public:
    static constexpr uint8_t kSoftwareTriggerSource = 5;

    // `device` is the camera the unit belongs to; `ticksPerUs` its clock.
    CIoUsb(CUsb& device, double ticksPerUs, uint8_t triggerSource);

    // The types whose line the camera object takes as 0.
    static bool IsIoTypeGlobal(uint32_t type) { return IsLineIndependentIoCommand(type); }

    // ---- IoLines ----
    void SetTriggerSource(uint8_t source) override { triggerSource_ = source; }
    HRESULT IoControl(uint32_t line, uint32_t type, uint32_t value) override;
    // Types above 60 and those the unit lacks: 0x80004001. Reads answer in
    // `out` (0 when the register read failed) and return 0 unless a type
    // says otherwise; writes return the register write's result.
    HRESULT IoDispatch(uint32_t line, uint32_t type, int32_t value, int32_t* out) override;
    // Each byte to 0xEC58, the processor yielded after each; the count.
    HRESULT IoUartWrite(const uint8_t* bytes, uint32_t count) override;
    // 0xEA60 into `out`; 2.
    HRESULT IoUartRead(uint16_t* out) override;
    bool IoCapability() override { return false; }

    // ---- What the camera's driver uses ----
    // 0xEC01 <- source (the trigger-source selection).
    HRESULT IoSetSourceReg(uint8_t source);
    // Frames per trigger: 0 is refused (0x80070057), else 0xEC03 <- n.
    HRESULT IoSet18(uint32_t frames);

    // ---- State ----
    uint8_t TriggerSource() const { return triggerSource_; }
    int32_t Delay(size_t index) const { return delays_[index]; }
    uint32_t TicksOf(uint32_t us) const;
    int32_t MicrosecondsOf(uint32_t ticks) const;

  protected:
    ~CIoUsb() = default;

  private:
    HRESULT Read(uint32_t type, uint32_t line, int32_t& out);
    HRESULT Write(uint32_t type, uint32_t line, int32_t value);

    // The register read into `out`; 0 (and `out` 0) when it failed.
    void ReadInto(uint16_t reg, int32_t& out);
    // Microseconds of the tick pair at (high, high + 1).
    void ReadTicks(uint16_t high, int32_t& out);
    HRESULT WriteTicks(uint16_t high, uint32_t ticks);
    HRESULT WriteFlag(uint16_t reg, int32_t value) { return Put(reg, value != 0 ? 1 : 0); }
    HRESULT Put(uint16_t reg, uint32_t value);

    // The delay slot (0..3) of a trigger source, or -1.
    int DelaySlot(uint8_t source) const;
    HRESULT SetDirection(uint32_t line, int32_t value);
    HRESULT SetInverter(uint32_t line, int32_t value);
    HRESULT SetLineValue(uint32_t line, int32_t value);
    HRESULT SetDelay(int32_t us);
    HRESULT SetCounter(int32_t us);
    HRESULT ReadInput(uint32_t line, int32_t& out);

    CUsb& device_;
    double ticksPerUs_;
    uint8_t bidirectional_ = 1;
    uint8_t counterSelect_ = 0;
    uint8_t triggerSource_;
    uint16_t source3Mapping_ = 0;
    uint16_t source4Mapping_ = 0;
    std::array<uint16_t, 3> lineValues_{};        // type 12, lines 0, 2, 3
    std::array<int32_t, 4> delays_{};             // type 16, ticks
    std::array<uint16_t, 3> pulseValues_{};       // type 32, lines 1, 2, 3
    std::array<uint16_t, 3> inverters_{1, 1, 1};  // type 8, lines 1, 2, 3
    uint16_t frameCount_ = 0;                     // type 18
};

}  // namespace vandrel
