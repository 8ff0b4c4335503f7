#pragma once
// The test manager twaindsm.dll: DSM_Entry records each call a data source
// makes, and FakeDsm_TakeCalls hands the record to the test host.
#include <cstdint>

struct FakeDsmCall {
    uint32_t originId;
    uint32_t destinationId;
    uint32_t dg;
    uint16_t dat;
    uint16_t msg;
};

// Copies up to `max` calls recorded so far into `out`, forgets them, and
// returns how many there were.
using FakeDsmTakeCalls = int (*)(FakeDsmCall* out, int max);
