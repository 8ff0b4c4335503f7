/*
 * Stamps each preview sample from the camera's frame time or the ticks elapsed, and moves the
 * shared clock to the sample's end.
 */
#include "dshow/filter/sample_clock.h"

#include <algorithm>

namespace vandrel::dshow {

SampleTimes StampPreviewSample(SampleClock& clock, bool cameraTime, uint64_t frameTimeUs,
                               uint32_t nowTick) {
    SampleTimes times;
    if (cameraTime && frameTimeUs != 0) {
        times.end = static_cast<int64_t>(frameTimeUs * 10);
        // At stream time 0 the sample starts at its own end, so it has no length.
        times.start = clock.streamTime != 0 ? clock.streamTime : times.end;
    } else {
        // Unsigned difference: the tick count wraps after 49.7 days.
        const uint32_t elapsed = std::min(nowTick - clock.lastTick, kLongestTickGapMs);
        times.start = clock.streamTime;
        // Milliseconds to 100-ns units: 40 ms adds 400000.
        times.end = clock.streamTime + int64_t{elapsed} * 10000;
        clock.lastTick = nowTick;
    }
    clock.streamTime = times.end;
    return times;
}

}  // namespace vandrel::dshow
