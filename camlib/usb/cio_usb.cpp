/*
 * Turns numbered I/O types into reads and writes of the camera's control registers. IoDispatch
 * checks the type, then sends odd types to Read and even ones to Write; both try a table of
 * one-register types before their switch. Values sharing a register or sent as a group are kept on
 * the host, so changing one line resends the stored values of its neighbours. The trigger source
 * and its mappings choose which delay slot is read or written, so they must be set before the
 * delay.
 */
#include "usb/cio_usb.h"

#include <cmath>
#include <thread>

namespace vandrel {
namespace {

constexpr uint32_t kLastType = 60;
constexpr uint32_t kInputLevelsType = 60;
constexpr uint32_t kValueResultType = 55;

// Read types answered by one register read.
struct PlainRead {
    uint32_t type;
    uint16_t reg;
    // When false, a failed read still returns S_OK and the caller sees the 0 that IoDispatch
    // stored beforehand.
    bool passResult;  // the read's result is the type's result
};
constexpr PlainRead kPlainReads[] = {
    {9, 0xEA02, false},  {13, 0xEA01, false}, {17, 0xEA03, false}, {19, 0xEA07, false},
    {21, 0xEA08, false}, {29, 0xEA09, false}, {41, 0xEA56, true},  {43, 0xEA55, true},
    {45, 0xEA57, true},  {47, 0xEA61, true},  {49, 0xEA67, true},  {51, 0xEA68, true},
    {53, 0xEA77, true},
};

// Write types that send their value to one register.
struct PlainWrite {
    uint32_t type;
    uint16_t reg;
};
constexpr PlainWrite kPlainWrites[] = {
    {10, 0xEC02}, {40, 0xEC23}, {44, 0xEC55}, {50, 0xEC67}, {52, 0xEC68}, {56, 0xEC37},
};

// Per-line registers of lines 1, 2, 3 (types 31 and 32) and lines 0, 2, 3
// (types 11 and 12); 0 where a line has none.
constexpr uint16_t kPulseReadRegs[4] = {0, 0xEA19, 0xEA1A, 0xEA1B};
constexpr uint16_t kPulseWriteRegs[4] = {0, 0xEC19, 0xEC1A, 0xEC1B};
constexpr uint16_t kLevelReadRegs[4] = {0xEA0B, 0, 0xEA0D, 0xEA0F};
constexpr uint16_t kLevelWriteRegs[3] = {0xEC0B, 0xEC0D, 0xEC0F};

// The delay registers (high word) of the four delay slots, read and write.
constexpr uint16_t kDelayReadRegs[4] = {0xEA11, 0xEA13, 0xEA15, 0xEA17};
constexpr uint16_t kDelayWriteRegs[4] = {0xEC11, 0xEC13, 0xEC15, 0xEC17};

constexpr uint16_t kRegDirectionIn = 0xEA04, kRegDirectionOut = 0xEC04;
constexpr uint16_t kRegInverterIn = 0xEA22, kRegInverterOut = 0xEC22;
constexpr uint16_t kRegSource = 0xEC01, kRegFrames = 0xEC03;
constexpr uint16_t kRegSource3 = 0xEC07, kRegSource4 = 0xEC09, kRegType22 = 0xEC08;
constexpr uint16_t kRegPulse = 0xEC27;
constexpr uint16_t kRegCounterA = 0xEC20, kRegCounterB = 0xEC1C, kRegWidth = 0xEC1E;
constexpr uint16_t kRegCounterAIn = 0xEA20, kRegCounterBIn = 0xEA1C, kRegWidthIn = 0xEA1E;
constexpr uint16_t kRegUartOut = 0xEC58, kRegUartIn = 0xEA60;
constexpr uint16_t kRegInputs = 0xEA4B;

template <size_t N>
const PlainRead* FindRead(const PlainRead (&table)[N], uint32_t type) {
    for (const PlainRead& r : table)
        if (r.type == type) return &r;
    return nullptr;
}

template <size_t N>
const PlainWrite* FindWrite(const PlainWrite (&table)[N], uint32_t type) {
    for (const PlainWrite& w : table)
        if (w.type == type) return &w;
    return nullptr;
}

// Index of lines 1, 2, 3 in the per-line stores of types 8 and 32.
int UpperLineIndex(uint32_t line) {
    return line >= 1 && line <= 3 ? static_cast<int>(line) - 1 : -1;
}

}  // namespace

// Nothing is sent to the camera here. The device is held by reference and must outlive the unit,
// and ticksPerUs must not be zero because MicrosecondsOf divides by it.
CIoUsb::CIoUsb(CUsb& device, double ticksPerUs, uint8_t triggerSource)
    : device_(device), ticksPerUs_(ticksPerUs), triggerSource_(triggerSource) {}

uint32_t CIoUsb::TicksOf(uint32_t us) const {
    // Fractions of a tick are dropped here, while MicrosecondsOf rounds to nearest. At 1.5 ticks
    // per microsecond, 5 us becomes 7 ticks, and 7 / 1.5 = 4.67 reads back as 5.
    return static_cast<uint32_t>(us * ticksPerUs_);
}

int32_t CIoUsb::MicrosecondsOf(uint32_t ticks) const {
    return static_cast<int32_t>(std::lround(ticks / ticksPerUs_));
}

HRESULT CIoUsb::IoControl(uint32_t line, uint32_t type, uint32_t value) {
    // A read type issued this way still reaches the camera, but its answer is discarded; only the
    // result comes back.
    int32_t ignored = 0;
    return IoDispatch(line, type, static_cast<int32_t>(value), &ignored);
}

HRESULT CIoUsb::IoDispatch(uint32_t line, uint32_t type, int32_t value, int32_t* out) {
    if (type > kLastType) return E_NOTIMPL;
    // The input levels are read under an even type.
    if (type == kInputLevelsType) {
        if (!out) return E_POINTER;
        *out = 0;
        return ReadInput(line, *out);
    }
    if (type % 2 == 0) return Write(type, line, value);
    if (!out) return E_POINTER;
    // Type 55 answers in its result and leaves `out` alone.
    if (type != kValueResultType) *out = 0;
    return Read(type, line, *out);
}

// ---- Reads ----

void CIoUsb::ReadInto(uint16_t reg, int32_t& out) {
    uint16_t v = 0;
    out = device_.ReadCtrlReg(reg, &v) >= 0 ? v : 0;
}

void CIoUsb::ReadTicks(uint16_t high, int32_t& out) {
    uint16_t hi = 0, lo = 0;
    // Both halves must arrive, otherwise the answer is 0 rather than a time built from one half.
    // With hi = 1 and lo = 2 the count is 65538 ticks.
    if (device_.ReadCtrlReg(high, &hi) < 0 ||
        device_.ReadCtrlReg(static_cast<uint16_t>(high + 1), &lo) < 0) {
        out = 0;
        return;
    }
    out = MicrosecondsOf((uint32_t{hi} << 16) | lo);
}

HRESULT CIoUsb::ReadInput(uint32_t line, int32_t& out) {
    if (line >= 4 || line == 1) return E_INVALIDARG;
    uint16_t v = 0;
    const HRESULT hr = device_.ReadCtrlReg(kRegInputs, &v);
    if (hr < 0) return hr;
    static constexpr int kBit[4] = {0, -1, 1, 2};
    out = (v >> kBit[line]) & 1;
    return S_OK;
}

HRESULT CIoUsb::Read(uint32_t type, uint32_t line, int32_t& out) {
    if (const PlainRead* r = FindRead(kPlainReads, type)) {
        uint16_t v = 0;
        const HRESULT hr = device_.ReadCtrlReg(r->reg, &v);
        if (hr >= 0) out = v;
        return r->passResult ? hr : S_OK;
    }
    switch (type) {
        case 1:  // the modes a line supports
            if (line == 1)
                out = 2;
            else if (line == 2)
                out = bidirectional_ ? 3 : 1;
            else if (line == 3)
                out = bidirectional_ ? 3 : 2;
            else
                out = 1;
            return S_OK;
        case 3: {  // direction
            if (line == 1) out = 1;
            if (line != 2 && line != 3) return S_OK;
            if (!bidirectional_) {
                out = line == 3 ? 1 : 0;
                return S_OK;
            }
            ReadInto(kRegDirectionIn, out);
            out = (out >> (line - 2)) & 1;
            return S_OK;
        }
        case 5:  // format
            out = line <= 1 ? 5 : line <= 3 ? 2 : 0;
            return S_OK;
        case 7: {  // inverter: 1 while the line's bit is clear
            const int index = UpperLineIndex(line);
            if (index < 0) return S_OK;
            ReadInto(kRegInverterIn, out);
            out = ((out >> index) & 1) ? 0 : 1;
            return S_OK;
        }
        case 11:
            if (line < 4 && kLevelReadRegs[line]) ReadInto(kLevelReadRegs[line], out);
            return S_OK;
        case 15: {
            // Answers for the slot of the current trigger source; a source without a slot reads as
            // 0.
            const int slot = DelaySlot(triggerSource_);
            if (slot >= 0) ReadTicks(kDelayReadRegs[slot], out);
            return S_OK;
        }
        case 31:
            if (line < 4 && kPulseReadRegs[line]) ReadInto(kPulseReadRegs[line], out);
            return S_OK;
        case 33:
            out = counterSelect_;
            return S_OK;
        case 35:
            // Follows the selection made by type 34, so it reads the same register pair that
            // SetCounter last filled with a nonzero count.
            ReadTicks(counterSelect_ ? kRegCounterAIn : kRegCounterBIn, out);
            return S_OK;
        case 37:
            ReadTicks(kRegWidthIn, out);
            return S_OK;
        case 39:
            ReadInto(0xEA23, out);
            out &= 7;
            return S_OK;
        case kValueResultType: {  // the value read is the result
            uint16_t v = 0;
            const HRESULT hr = device_.ReadCtrlReg(0xEA37, &v);
            // A 16-bit value is never negative as a result, so callers can still tell it from a
            // failure.
            return hr < 0 ? hr : static_cast<HRESULT>(v);
        }
        default:
            return E_NOTIMPL;
    }
}

// ---- Writes ----

HRESULT CIoUsb::Put(uint16_t reg, uint32_t value) {
    // Only the low 16 bits of the value reach the register.
    return device_.WriteCtrlReg(reg, static_cast<uint16_t>(value));
}

HRESULT CIoUsb::WriteTicks(uint16_t high, uint32_t ticks) {
    // The list alternates register and value, and its length counts words, not pairs. For 0x12345
    // ticks it sends 1 to `high` and 0x2345 to the register after it.
    const uint16_t list[] = {high, static_cast<uint16_t>(ticks >> 16),
                             static_cast<uint16_t>(high + 1),
                             static_cast<uint16_t>(ticks & 0xFFFF)};
    return device_.WriteCtrlRegList(list, 4);
}

int CIoUsb::DelaySlot(uint8_t source) const {
    // Sources 3 and 4 borrow one of slots 0 to 2 through the mapping last given by type 20 or 30.
    // Both mappings start at 0, which is slot 0; one above 2 gives no slot.
    auto mapped = [](uint16_t mapping) { return mapping <= 2 ? static_cast<int>(mapping) : -1; };
    switch (source) {
        case 0:
        case 1:
        case 2:
            return source;
        case 3:
            return mapped(source3Mapping_);
        case 4:
            return mapped(source4Mapping_);
        case kSoftwareTriggerSource:
            return 3;
        default:
            return -1;
    }
}

HRESULT CIoUsb::SetDirection(uint32_t line, int32_t value) {
    // S_FALSE counts as success, so a caller testing for negative results won't notice that
    // nothing was written.
    if (line != 2 && line != 3) return S_FALSE;
    uint16_t now = 0;
    // If the read fails, the other line's bit is taken as 0 and is written back that way.
    if (device_.ReadCtrlReg(kRegDirectionIn, &now) < 0) now = 0;
    const uint32_t v = static_cast<uint32_t>(value);
    const uint32_t word = line == 2 ? (v & 0xFF) + (now & 2u) : ((v << 1) & 0x1FFu) | (now & 1u);
    return Put(kRegDirectionOut, word);
}

HRESULT CIoUsb::SetInverter(uint32_t line, int32_t value) {
    const int index = UpperLineIndex(line);
    // The stored bit is the opposite of the requested value, matching the read of type 7, which
    // reports 1 for a clear bit.
    if (index >= 0) inverters_[index] = static_cast<uint16_t>((value & 0xFF) ^ 1);
    return Put(kRegInverterOut, inverters_[0] + 2u * inverters_[1] + 4u * inverters_[2]);
}

HRESULT CIoUsb::SetLineValue(uint32_t line, int32_t value) {
    static constexpr int kSlot[4] = {0, -1, 1, 2};
    if (line < 4 && kSlot[line] >= 0) lineValues_[kSlot[line]] = static_cast<uint16_t>(value);
    const uint16_t list[] = {kLevelWriteRegs[0], lineValues_[0],     kLevelWriteRegs[1],
                             lineValues_[1],     kLevelWriteRegs[2], lineValues_[2]};
    return device_.WriteCtrlRegList(list, 6);
}

HRESULT CIoUsb::SetDelay(int32_t us) {
    const int slot = DelaySlot(triggerSource_);
    // Only the active source's slot takes the new delay, stored in ticks. Without a slot the value
    // is dropped and the stored delays are resent.
    if (slot >= 0) delays_[slot] = static_cast<int32_t>(TicksOf(static_cast<uint32_t>(us)));
    // Four slots of four words each; the array must grow if delays_ does. Slot 2 fills words 8 to
    // 11: 0xEC15, high half, 0xEC16, low half.
    uint16_t list[16];
    for (size_t i = 0; i < delays_.size(); ++i) {
        const auto ticks = static_cast<uint32_t>(delays_[i]);
        list[4 * i] = kDelayWriteRegs[i];
        list[4 * i + 1] = static_cast<uint16_t>(ticks >> 16);
        list[4 * i + 2] = static_cast<uint16_t>(kDelayWriteRegs[i] + 1);
        list[4 * i + 3] = static_cast<uint16_t>(ticks & 0xFFFF);
    }
    return device_.WriteCtrlRegList(list, 16);
}

HRESULT CIoUsb::SetCounter(int32_t us) {
    const uint32_t ticks = TicksOf(static_cast<uint32_t>(us));
    // The selected counter gets the ticks and the other is zeroed, so one at most is nonzero once
    // both writes succeed. If the first write fails, the second pair keeps its old content.
    const HRESULT hr = WriteTicks(kRegCounterA, counterSelect_ ? ticks : 0);
    if (hr < 0) return hr;
    return WriteTicks(kRegCounterB, counterSelect_ ? 0 : ticks);
}

HRESULT CIoUsb::IoSetSourceReg(uint8_t source) {
    return Put(kRegSource, source);
}

HRESULT CIoUsb::IoSet18(uint32_t frames) {
    if (frames == 0) return E_INVALIDARG;
    const HRESULT hr = Put(kRegFrames, frames);
    // Remembered only after the camera accepted the write, so a failure keeps the previous count.
    if (hr >= 0) frameCount_ = static_cast<uint16_t>(frames);
    return hr;
}

HRESULT CIoUsb::Write(uint32_t type, uint32_t line, int32_t value) {
    if (const PlainWrite* w = FindWrite(kPlainWrites, type)) return Put(w->reg, value);
    switch (type) {
        case 4:
            return SetDirection(line, value);
        case 8:
            return SetInverter(line, value);
        case 12:
            return SetLineValue(line, value);
        case 14:
            // Stored before the write and kept even if it fails; later delay reads and writes use
            // the new source's slot.
            triggerSource_ = static_cast<uint8_t>(value);
            return IoSetSourceReg(static_cast<uint8_t>(value & 0xFF));
        case 16:
            return SetDelay(value);
        case 18:
            return IoSet18(static_cast<uint32_t>(value));
        case 20:
            // DelaySlot consults this while source 3 is active, so changing it redirects later
            // delay calls but moves no delay already stored.
            source3Mapping_ = static_cast<uint16_t>(value);
            return Put(kRegSource3, value);
        case 22:
            if (value == 0) return E_INVALIDARG;
            return Put(kRegType22, value);
        case 24: {
            // Drives the register 0, 1, 0 in a single list, so it ends at 0 and starts low
            // whatever it held before.
            const uint16_t list[] = {kRegPulse, 0, kRegPulse, 1, kRegPulse, 0};
            return device_.WriteCtrlRegList(list, 6);
        }
        case 30:
            source4Mapping_ = static_cast<uint16_t>(value);
            return Put(kRegSource4, value);
        case 32: {
            const int index = UpperLineIndex(line);
            if (index < 0) return E_INVALIDARG;
            pulseValues_[index] = static_cast<uint16_t>(value);
            return Put(kPulseWriteRegs[line], value);
        }
        case 34:
            // Changes host state only. Call it before types 35 and 36, which pick their counter
            // from it; the camera sees the change at the next type 36.
            counterSelect_ = value != 0 ? 1 : 0;
            return S_OK;
        case 36:
            return SetCounter(value);
        case 38:
            return WriteTicks(kRegWidth, TicksOf(static_cast<uint32_t>(value)));
        case 42: {
            const HRESULT hr = Put(kRegDirectionOut, 0);
            if (hr < 0) return hr;
            return Put(0xEC56, value);
        }
        case 46: {
            // The two registers receive opposite flags: a value of 5 writes 1 then 0, and 0 writes
            // 0 then 1. A failed first write leaves the second register as it was.
            const HRESULT hr = WriteFlag(0xEC57, value);
            if (hr < 0) return hr;
            return WriteFlag(0xEC59, value == 0);
        }
        case 48:
            return WriteFlag(0xEC61, value);
        case 54:
            return WriteFlag(0xEC77, value);
        case 58:
            return WriteFlag(0xEC70, value);
        default:
            return E_NOTIMPL;
    }
}

// ---- Serial line ----

HRESULT CIoUsb::IoUartWrite(const uint8_t* bytes, uint32_t count) {
    // A null pointer is accepted with a count of 0, which returns 0.
    if (count && !bytes) return E_POINTER;
    for (uint32_t i = 0; i < count; ++i) {
        const HRESULT hr = Put(kRegUartOut, bytes[i]);
        // Stops at the first failure and returns its code; the bytes sent before it are not
        // reported.
        if (hr < 0) return hr;
        std::this_thread::yield();
    }
    return static_cast<HRESULT>(count);
}

HRESULT CIoUsb::IoUartRead(uint16_t* out) {
    if (!out) return E_POINTER;
    const HRESULT hr = device_.ReadCtrlReg(kRegUartIn, out);
    // Success is a positive number rather than S_OK, so callers must test for a negative result.
    return hr < 0 ? hr : 2;
}

}  // namespace vandrel
