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

// The I/O object of a camera as first open drives it.
class IoLines {
  public:
    virtual void SetTriggerSource(uint8_t source) = 0;
    // The camera's I/O-control set command.
    virtual HRESULT IoControl(uint32_t line, uint32_t command, uint32_t value) = 0;

  protected:
    ~IoLines() = default;
};

// After a successful I/O-control command: a set command (even number) of a
// restored row is written, under line 0 when the command is line-independent.
void SaveIoSetting(Implcfg& cfg, uint32_t line, uint32_t command, uint32_t value);

// The trigger source (line 0, command 14, 0..5, default 5), then every restored
// row for every line (line-independent rows on line 0 only); a failed command
// ends that line.
void RestoreIoLines(const Implcfg& cfg, uint32_t lineCount, IoLines& io);

}  // namespace vandrel
