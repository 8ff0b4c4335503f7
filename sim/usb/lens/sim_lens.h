#pragma once
// A simulated electronic lens behind a camera's lens adapter: a focus motor
// between two end stops that reports each finished move, an aperture, the
// lens's identity and optics, and the sharpness a camera would measure over
// its focus window at the motor's present position. Plain data and time
// given by the caller, so the same lens serves the simulated USB camera
// (real milliseconds) and tests that run the controller on a clock of their
// own. Not thread-safe: its users lock.
#include <cstdint>
#include <map>

#include "sim/usb/sim_export.h"

namespace vandrel::usbsim {

struct SimLensConfig {
    uint16_t lensId = 241;
    int16_t valueA = 45, valueB = 255;
    int32_t range = 3000;          // motor steps between the end stops
    int32_t startPosition = 1200;  // steps from the near stop
    int32_t counterAtNear = -700;  // the motor counter at the near stop before it restarts
    int32_t driveStep = 0;         // 0: a drive reaches its end stop; else at most this far
    bool endStopFlag = true;       // the report of a move that met a stop sets flag bit 4
    uint16_t statusAnswer = 0x91;  // what the status read answers (0: nothing, ever)
    bool reports = true;           // false: the motor never reports a move
    double moveMsMin = 5.0;        // a move takes at least this long
    double msPerStep = 0.01;
    int16_t focalLength = 50;
    uint16_t distance1 = 450, distance2 = 600;
    uint8_t minAperture = 13, maxAperture = 72;
    uint8_t aperture = 40;
    bool autoFocusSwitch = true;
    // The scene: the sharpness over position is a bell of `contrast` on
    // `floor`, highest at `peak` steps from the near stop.
    int32_t peak = 1800;
    double contrast = 4000.0;
    double width = 180.0;
    double floor = 100.0;
    double noise = 0.0;      // at most this much either way, frame by frame
    uint32_t count = 15000;  // samples of the measure
};

class VANDREL_USBSIM_API SimLens {
  public:
    explicit SimLens(const SimLensConfig& config = {});

    SimLensConfig& Config() { return config_; }

    void Write(uint16_t code, uint16_t value, double nowMs);
    uint16_t Read(uint16_t code, double nowMs);
    // The five bytes of the move report that is due by `nowMs`, taken once:
    // kind 3, status 3, the motor counter big-endian, the flags.
    bool TakeReport(double nowMs, uint8_t out[5]);
    // The focus measure of a frame taken at `nowMs`.
    void Measure(double nowMs, uint32_t& count, uint64_t& sum);

    int32_t Position(double nowMs) const;  // steps from the near stop
    int32_t Counter(double nowMs) const;   // as the motor reports it
    uint8_t Aperture() const { return aperture_; }
    uint32_t Writes(uint16_t code) const;
    uint32_t StatusReads() const { return statusReads_; }
    uint32_t Reports() const { return reportsSent_; }
    // The focus window the camera was told: x / 4, y, width / 4, height.
    uint16_t Window(uint16_t code) const;

  private:
    struct Move {
        int32_t from = 0, to = 0;
        double start = 0, end = 0;
        bool endStop = false;
        bool pending = false;  // its report is not taken yet
    };
    void StartMove(int32_t target, bool endStop, double nowMs);

    SimLensConfig config_;
    Move move_;
    int32_t origin_;  // physical position of counter 0
    uint8_t aperture_;
    std::map<uint16_t, uint32_t> writes_;
    std::map<uint16_t, uint16_t> window_;
    uint32_t statusReads_ = 0;
    uint32_t reportsSent_ = 0;
    uint32_t frames_ = 0;
};

}  // namespace vandrel::usbsim
