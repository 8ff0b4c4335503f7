/*
 * Models a lens motor as one straight-line move in time, without a thread or timer of its own.
 * StartMove stores start, goal and end time, and Position works out where the motor is from the
 * time the caller passes. Write starts moves and sets the aperture or the window, Read answers
 * from the configuration and the present counter, and TakeReport hands out the one pending report
 * after the move's end. Measure turns the same position into a sharpness sum. Callers must use one
 * clock throughout, since their times are compared with those StartMove stored.
 */
#include "sim/usb/lens/sim_lens.h"

#include <algorithm>
#include <cmath>

#include "control/lens/lens_codes.h"

namespace vandrel::usbsim {
namespace {

using namespace vandrel::lens;

// A small repeatable spread in [-1, 1] for frame n.
double Spread(uint32_t n) {
    uint32_t x = n * 2654435761u;
    x ^= x >> 15;
    x *= 2246822519u;
    x ^= x >> 13;
    // The remainder runs from 0 to 20000, so 0 gives -1.0, 10000 gives 0.0 and 20000 gives 1.0.
    return (x % 20001) / 10000.0 - 1.0;
}

}  // namespace

SimLens::SimLens(const SimLensConfig& config)
    : config_(config), origin_(-config.counterAtNear), aperture_(config.aperture) {
    move_.from = move_.to = std::clamp(config.startPosition, 0, config.range);
}

int32_t SimLens::Position(double nowMs) const {
    // Before the first move start and end are both 0; this test then also keeps the division below
    // from dividing by zero.
    if (nowMs >= move_.end || move_.end <= move_.start) return move_.to;
    const double done = (nowMs - move_.start) / (move_.end - move_.start);
    // Halfway through a move from 1200 to 1800 this gives 1200 + 600 * 0.5 = 1500.
    return move_.from + static_cast<int32_t>(std::lround((move_.to - move_.from) * done));
}

int32_t SimLens::Counter(double nowMs) const {
    return Position(nowMs) - origin_;
}

void SimLens::StartMove(int32_t target, bool endStop, double nowMs) {
    // A command while the motor still runs changes its goal: one report.
    const int32_t from = Position(nowMs);
    move_.from = from;
    move_.to = target;
    move_.start = nowMs;
    // With the default settings 600 steps take 6 ms, while 100 steps would take 1 ms and are
    // raised to the 5 ms minimum.
    move_.end = nowMs + std::max(config_.moveMsMin, std::abs(target - from) * config_.msPerStep);
    move_.endStop = endStop && config_.endStopFlag;
    move_.pending = config_.reports;
}

void SimLens::Write(uint16_t code, uint16_t value, double nowMs) {
    ++writes_[code];
    const int32_t here = Position(nowMs);
    switch (code) {
        case kRestartNearCounter:
            // Only the counter's zero moves; the motor and a running move stay as they are.
            origin_ = here;
            break;
        case kDriveNear:
        case kDriveFar: {
            const bool far = code == kDriveFar;
            const int32_t end = far ? config_.range : 0;
            int32_t target = end;
            if (config_.driveStep > 0)
                target = far ? std::min(end, here + config_.driveStep)
                             : std::max(end, here - config_.driveStep);
            StartMove(target, target == end, nowMs);
            break;
        }
        case kMoveSteps: {
            const int32_t wanted = here + static_cast<int16_t>(value);
            const int32_t target = std::clamp(wanted, 0, config_.range);
            // The flag means the move was cut short: from 2990 with range 3000, +20 sets it, while
            // +10 lands on the stop without it.
            StartMove(target, target != wanted, nowMs);
            break;
        }
        case kApertureOpen:
            aperture_ = config_.minAperture;
            break;
        case kApertureClose:
            aperture_ = config_.maxAperture;
            break;
        case kApertureStep:
            aperture_ = static_cast<uint8_t>(std::clamp(aperture_ + static_cast<int16_t>(value),
                                                        int{config_.minAperture},
                                                        int{config_.maxAperture}));
            break;
        default:
            if (code >= kWindowOn && code <= kWindowHeight) window_[code] = value;
            break;
    }
}

uint16_t SimLens::Read(uint16_t code, double nowMs) {
    switch (code) {
        case kStatus:
            ++statusReads_;
            return config_.statusAnswer;
        case kLensId:
            return config_.lensId;
        case kValueB:
            return static_cast<uint16_t>(config_.valueB);
        case kValueA:
            return static_cast<uint16_t>(config_.valueA);
        case kSwitch:
            return config_.autoFocusSwitch ? kSwitchAutoFocus : 0;
        case kFocalLength:
            return static_cast<uint16_t>(config_.focalLength);
        case kMinAperture:
            return config_.minAperture;
        case kMaxAperture:
            return config_.maxAperture;
        case kPosition:
            // A negative counter travels as two's complement: -700 is sent as 0xFD44.
            return static_cast<uint16_t>(static_cast<int16_t>(Counter(nowMs)));
        case kDistance1:
            return config_.distance1;
        case kDistance2:
            return config_.distance2;
        default:
            return 0;
    }
}

bool SimLens::TakeReport(double nowMs, uint8_t out[5]) {
    if (!move_.pending || nowMs < move_.end) return false;
    move_.pending = false;
    ++reportsSent_;
    const auto counter = static_cast<uint16_t>(static_cast<int16_t>(Counter(nowMs)));
    out[0] = kReportKind;
    out[1] = kMoveFinished;
    out[2] = static_cast<uint8_t>(counter >> 8);
    out[3] = static_cast<uint8_t>(counter & 0xFF);
    out[4] = move_.endStop ? kFlagEndStop : 0;
    return true;
}

void SimLens::Measure(double nowMs, uint32_t& count, uint64_t& sum) {
    const double off = (Position(nowMs) - config_.peak) / config_.width;
    double value = config_.floor + config_.contrast * std::exp(-off * off);
    value += config_.noise * Spread(++frames_);
    count = config_.count;
    // Strong negative noise could push the value below zero, and converting a negative double to
    // an unsigned type is undefined, hence the floor at 0. At the default peak the sum is 4100 *
    // 15000 = 61500000.
    sum = static_cast<uint64_t>(std::max(0.0, value) * count);
}

uint32_t SimLens::Writes(uint16_t code) const {
    const auto it = writes_.find(code);
    return it == writes_.end() ? 0 : it->second;
}

uint16_t SimLens::Window(uint16_t code) const {
    const auto it = window_.find(code);
    return it == window_.end() ? 0 : it->second;
}

}  // namespace vandrel::usbsim
