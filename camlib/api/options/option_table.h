#pragma once
// The table of options by number: one row per option id (a family id stands
// for its whole family), with the option's log form and its put and get
// sides. The dispatcher (option_dispatch.cpp) finds the row and runs it in
// the order of tests the options share.
#include <cstdint>

#include "api/options/option_call.h"

namespace vandrel {

// How a put_Option call of the row is logged ("%s: NAME = ..." with the tag
// "putOption").
enum class OptionLog : uint8_t {
    kSigned,         // = %d
    kUnsigned,       // = %u
    kHex,            // = 0x%08x
    kHalves,         // = %hu, %hu (high and low 16 bits)
    kByte,           // = %hhu
    kIndexed,        // = %u, %u (family index, value)
    kEventHardware,  // , type = 0x%x, value = %d
    kValueless,      // no value
    kNone,           // the row logs for itself, or not at all
};

using OptionPut = HRESULT (*)(OptionCall& call, int32_t value);
using OptionGet = HRESULT (*)(OptionCall& call, int32_t* value);
// The get side's support test, run before the output pointer is looked at.
using OptionGate = HRESULT (*)(OptionCall& call);

// What a side without a function answers.
enum class OptionAbsent : uint8_t {
    kReserved,     // 0x80004001
    kNotAnOption,  // 0x80070057
};

struct OptionRow {
    uint32_t id;
    const char* name;
    OptionLog log;
    OptionPut put;  // null: `putAbsent`
    OptionAbsent putAbsent;
    OptionGate gate;  // null: no support test
    OptionGet get;    // null: `getAbsent`
    OptionAbsent getAbsent;
};

// The row of a single id or family id; null for an id of neither table.
const OptionRow* FindOptionRow(uint32_t id);
// Every row, in id order (tests walk the table).
const OptionRow* OptionRows(size_t& count);

// Writes the row's put_Option log line.
void LogPutOption(const OptionRow& row, uint32_t index, int32_t value);

}  // namespace vandrel
