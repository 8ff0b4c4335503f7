#pragma once
// The work of the pins' streaming threads: the preview loop pulls each frame
// straight into a downstream sample and stamps it; the still loop waits for
// a still trigger and takes one still. Commands are answered between two
// pulls (a pause parks the thread until the next command), a stop leaves
// the loop, and a pull error ends the stream with an abort notice.
#include <cstdint>

#include "api/camera/camera_interfaces.h"
#include "dshow/base/worker_channel.h"
#include "dshow/filter/sample_clock.h"
#include "win/events.h"

namespace vandrel::dshow {

// The pin's side of the loop: the sample it holds and the graph around it.
class PinSamples {
  public:
    virtual ~PinSamples() = default;
    // A free delivery buffer, held until delivered or released; false when
    // none could be had.
    virtual bool GetBuffer(void** data, uint32_t* length) = 0;
    // Delivers the held sample (a sync point, with times unless null) and
    // releases it: the downstream pin's answer.
    virtual HRESULT DeliverSample(const SampleTimes* times) = 0;
    virtual void ReleaseSample() = 0;
    virtual void EndStream() = 0;
    // EC_ERRORABORT with `hr` to the filter graph.
    virtual void NotifyAbort(HRESULT hr) = 0;
    virtual uint32_t TickCount() = 0;
    virtual void Sleep1ms() = 0;
};

struct LoopContext {
    WorkerChannel& channel;
    PinSamples& samples;
    ICam* camera;  // null: no open camera
};

// Both return S_FALSE at a stop, S_OK when downstream refused a sample, and
// the error that ended the stream.
HRESULT PreviewLoop(LoopContext context, SampleClock& clock, const int32_t& cameraTimestamp);
HRESULT StillLoop(LoopContext context, win::Events& events, win::Handle stillTrigger);

}  // namespace vandrel::dshow
