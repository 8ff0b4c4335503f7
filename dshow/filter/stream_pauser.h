#pragma once
// How the filter holds its pins' streaming threads still while it changes
// the camera under them (bit depth, preset): pause the preview pin's thread,
// then the still pin's, and later run them again in the same order.
namespace vandrel::dshow {

class StreamPauser {
  public:
    virtual ~StreamPauser() = default;
    // Pauses every existing streaming thread, each answering within a
    // bounded wait. False when one did not answer in time (a renderer that
    // holds a delivery in a paused graph): the threads that paused are run
    // again and nothing may change.
    virtual bool PauseStreams() = 0;
    virtual void ResumeStreams() = 0;
};

}  // namespace vandrel::dshow
