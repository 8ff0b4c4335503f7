#pragma once
// Input/output line settings: "Io%ux%u" per line and I/O command, written
// after a successful set command and restored at first open.
#include <cstdint>

#include "vandrelcam.h"

namespace vandrel {

class Implcfg;

struct IoRestoreRow {
    bool restored;
    uint32_t command;
    uint32_t min;
    uint32_t max;
};

// In the order of restoring.
constexpr int kIoRestoreRowCount = 24;
extern const IoRestoreRow kIoRestoreTable[kIoRestoreRowCount];

// Commands that do not depend on the line; kept under line 0.
bool IsLineIndependentIoCommand(uint32_t command);

// The I/O controller of a camera: first open restores its lines through it,
// the camera's IoControl and serial line reach it.
class IoLines {
  public:
    virtual void SetTriggerSource(uint8_t source) = 0;
    // The camera's I/O-control set command.
    virtual HRESULT IoControl(uint32_t line, uint32_t command, uint32_t value) = 0;
    // Every command: writes (even) carry `value`, reads (odd) answer in
    // `out`. Writes are the set command unless a controller has more.
    virtual HRESULT IoDispatch(uint32_t line, uint32_t command, int32_t value, int32_t* out) {
        (void)out;
        if (command % 2 != 0) return E_NOTIMPL;
        return IoControl(line, command, static_cast<uint32_t>(value));
    }
    // The serial line of cameras with I/O lines: bytes written, or the two
    // bytes of one read into `out` (the count, or a negative HRESULT).
    virtual HRESULT IoUartWrite(const uint8_t* bytes, uint32_t count) {
        return (void)bytes, (void)count, E_NOTIMPL;
    }
    virtual HRESULT IoUartRead(uint16_t* out) { return (void)out, E_NOTIMPL; }
    // The controller has the commands 47 to 54.
    virtual bool IoCapability() { return false; }

  protected:
    ~IoLines() = default;
};

// After a successful I/O-control command: a set command (even number) of a
// restored row is written, under line 0 when the command is line-independent.
void SaveIoSetting(Implcfg& cfg, uint32_t line, uint32_t command, uint32_t value);

// The trigger source (line 0, command 14, 0..5, default 5), then every restored
// row for every line (line-independent rows on line 0 only); a failed command
// ends that line, one the controller does not have (0x80004001) is passed.
void RestoreIoLines(const Implcfg& cfg, uint32_t lineCount, IoLines& io);

}  // namespace vandrel
