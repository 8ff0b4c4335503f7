#pragma once
// The time stamps of preview samples, in 100-ns units: the camera's frame
// time when the filter asks for it and the frame has one, else the tick
// count's progress, a gap counting at most 15 s. Each sample starts where
// the previous one ended.
#include <cstdint>

namespace vandrel::dshow {

struct SampleClock {
    int64_t streamTime = 0;  // the end of the last preview sample
    uint32_t lastTick = 0;   // the tick count at the last tick-count stamp
};

struct SampleTimes {
    int64_t start;
    int64_t end;
};

constexpr uint32_t kLongestTickGapMs = 15000;

// `frameTimeUs` is the camera's time of the frame (0: none); `nowTick` the
// tick count now (read by the caller whatever the form).
SampleTimes StampPreviewSample(SampleClock& clock, bool cameraTime, uint64_t frameTimeUs,
                               uint32_t nowTick);

}  // namespace vandrel::dshow
