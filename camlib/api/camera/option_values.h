#pragma once
// Values of options by number that the camera object keeps for the option
// table and no other part of it holds (the rest live in the camera object's
// stream settings, the open parameters, the pipeline object and the device).
#include <cstdint>
#include <vector>

namespace vandrel {

struct OptionValues {
    // Exposure times (µs) and gains (percent) of sequencer steps 1 to n - 1.
    std::vector<uint32_t> sequencerTimes;
    std::vector<uint16_t> sequencerGains;
    // Positions of the focus motors (MOTOR_NUMBER entries).
    std::vector<int32_t> motorPositions;
    int32_t testPattern = 0;
    uint8_t highFullwell = 0;
    uint16_t tecVoltageLimit = 0;  // TEC_VOLTAGE_MAX as written to the device
    uint16_t tecVoltageMin = 0;    // TEC_VOLTAGE_RANGE as the device reports it
    uint16_t tecVoltageMax = 0;
    uint32_t delays[4] = {};  // exposure pre, exposure post, line pre, line post
    uint32_t gigeTimeout = 0;
};

}  // namespace vandrel
