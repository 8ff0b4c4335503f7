/*
 * Runs the two streaming threads' loops over the PinSamples interface. Each pass answers a pending
 * command, obtains a buffer, fills it from the camera and then delivers or releases it, so no
 * sample is held when the next command is handled. Errors leave through EndWithError, while a stop
 * or a refused delivery returns without an abort notice.
 */
#include "dshow/filter/pin_loops.h"

namespace vandrel::dshow {
namespace {

enum class Step { kGoOn, kStop };

// A pending command, answered: a pause parks the thread until the next one.
Step HandleCommand(WorkerChannel& channel) {
    WorkerCommand command;
    if (!channel.CheckRequest(&command)) return Step::kGoOn;
    switch (command) {
        case WorkerCommand::kStop:
            return Step::kStop;  // the thread procedure answers it
        // The result of GetRequest is not used: the loop's next pass looks for the command through
        // CheckRequest.
        case WorkerCommand::kPause:
            // A pause its sender withdrew (its wait ran out) parks nothing.
            if (channel.Reply(S_OK)) channel.GetRequest();
            return Step::kGoOn;
        case WorkerCommand::kRun:
            channel.Reply(S_OK);
            return Step::kGoOn;
        default:
            channel.Reply(E_UNEXPECTED);
            return Step::kGoOn;
    }
}

// The held sample is given back first, then the stream ends, and the graph hears of the error
// last.
HRESULT EndWithError(PinSamples& samples, HRESULT hr) {
    samples.ReleaseSample();
    samples.EndStream();
    samples.NotifyAbort(hr);
    return hr;
}

// Delivers the held frame: S_OK to go on, else the loop ends quietly.
bool DeliverFrame(PinSamples& samples, const SampleTimes* times) {
    return samples.DeliverSample(times) == S_OK;
}

}  // namespace

HRESULT PreviewLoop(LoopContext context, SampleClock& clock, const int32_t& cameraTimestamp) {
    PinSamples& samples = context.samples;
    for (;;) {
        if (HandleCommand(context.channel) == Step::kStop) return S_FALSE;
        void* data = nullptr;
        uint32_t length = 0;
        // Going back to the top keeps commands answered while downstream has no free buffer.
        if (!samples.GetBuffer(&data, &length)) {
            samples.Sleep1ms();
            continue;
        }
        if (!context.camera) return EndWithError(samples, E_FAIL);
        uint64_t frameTime = 0;
        const HRESULT hr =
            context.camera->pullax(data, length, context.channel.CommandEvent(), &frameTime);
        // 0 means the buffer holds a frame and 1 means it does not, so it is released and the pass
        // repeated. Any other value, positive ones included, ends the stream.
        if (hr == 0) {
            const SampleTimes times =
                StampPreviewSample(clock, cameraTimestamp != 0, frameTime, samples.TickCount());
            if (!DeliverFrame(samples, &times)) return S_OK;
        } else if (hr == 1) {
            samples.ReleaseSample();
            samples.Sleep1ms();
        } else {
            return EndWithError(samples, hr);
        }
    }
}

HRESULT StillLoop(LoopContext context, win::Events& events, win::Handle stillTrigger) {
    PinSamples& samples = context.samples;
    for (;;) {
        if (HandleCommand(context.channel) == Step::kStop) return S_FALSE;
        void* data = nullptr;
        uint32_t length = 0;
        if (!samples.GetBuffer(&data, &length)) {
            samples.Sleep1ms();
            continue;
        }
        if (!context.camera) return EndWithError(samples, E_FAIL);
        // The order fixes the meaning of the wait result: kWaitObject0 is the command and
        // kWaitObject0 + 1 the trigger.
        const win::Handle waits[] = {context.channel.CommandEvent(), stillTrigger};
        const win::DWORD woke = events.WaitAny(waits, 2, win::kInfinite);
        if (woke == win::kWaitObject0) {
            samples.ReleaseSample();  // the command comes first
            continue;
        }
        if (woke != win::kWaitObject0 + 1) return EndWithError(samples, E_FAIL);
        const HRESULT hr =
            context.camera->pullaxstill(data, length, context.channel.CommandEvent());
        if (hr == 0) {
            if (!DeliverFrame(samples, nullptr)) return S_OK;
        } else if (hr == 1) {
            samples.ReleaseSample();
        } else {
            return EndWithError(samples, hr);
        }
    }
}

}  // namespace vandrel::dshow
