#pragma once
// CSource, a source filter whose pins are source streams (CSourceStream),
// each with a streaming thread of its own: the thread starts when the
// filter leaves stopped (init, then pause) and delivers samples into the
// downstream pin until the filter stops (stop, exit). The filter owns its
// pins; a pin joins its filter as it is made.
#if defined(_WIN32)
#include <memory>
#include <vector>

#include "dshow/base/stream_worker.h"
#include "dshow/base/win32/base_pin.h"

namespace vandrel::dshow {

class CSourceStream;

class CSource : public CBaseFilter {
  public:
    CSource(::IUnknown* outer, const CLSID& clsid);
    ~CSource() override;

    int GetPinCount() override;
    CBasePin* GetPin(int index) override;

  private:
    friend class CSourceStream;
    void AddPin(CSourceStream* pin);

    std::recursive_mutex stateLock_;
    std::vector<CSourceStream*> pins_;  // owned
};

class CSourceStream : public CBaseOutputPin, protected StreamThreadHooks {
  public:
    CSourceStream(CSource& filter, const wchar_t* name);
    ~CSourceStream() override;

    // Commit the allocator and start the thread; the other way round, the
    // allocator decommitted first, so that a thread waiting for a sample
    // wakes and sees the stop.
    HRESULT Active() override;
    HRESULT Inactive() override;

    // The sample's data and times: S_OK delivers it, S_FALSE ends the
    // stream, a failure ends it and aborts the graph.
    virtual HRESULT FillBuffer(IMediaSample* sample) = 0;

    // The streaming thread's commands, for a filter that holds its pins
    // still (a pause, answered between two samples, then a run).
    WorkerChannel& Channel() { return worker_.Channel(); }
    bool StreamThreadExists() const { return worker_.ThreadExists(); }

  protected:
    int32_t OnThreadCreate() override { return 0; }
    int32_t OnThreadDestroy() override { return 0; }
    int32_t DoBufferProcessingLoop() override;

  private:
    // Answers pause and run at once; true when a stop waits for the thread.
    bool AnswerPendingCommand();

    StreamWorker worker_;
};

}  // namespace vandrel::dshow
#endif
