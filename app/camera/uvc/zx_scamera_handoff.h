#pragma once
// The hand-over of UVC frames from the capture thread to the GUI thread:
// the capture thread copies each frame into a back buffer under a lock and
// is told whether a call to the GUI thread must be posted; the GUI thread
// swaps the back buffer with its frame buffer. The newest frame wins when
// the GUI thread falls behind. Delivery is stopped while the frame size
// changes or the camera closes, so the capture thread never writes a buffer
// the GUI thread is replacing.
#include <functional>
#include <mutex>
#include <vector>

class ZxSFrameHandOff {
  public:
    // Frames of this size (packed RGB, rows padded to 4 bytes) are taken
    // from now on; the back buffer is sized for them and holds no frame.
    void start(int width, int height);
    // No frame is taken once this returns, and none is waiting.
    void stop();

    // The capture thread: takes a frame of the accepted size into the back
    // buffer, by `exchange` (handed the back buffer; false when it could not
    // swap its frame in) or else by a copy of `data`; true when the GUI
    // thread has to be called for it (no earlier frame waits).
    using Exchange = std::function<bool(std::vector<unsigned char>& back)>;
    bool offer(const void* data, int width, int height, const Exchange& exchange = {});
    // The GUI thread: swaps the waiting frame into `frame` (which must have
    // the accepted size); false when none waits.
    bool take(std::vector<unsigned char>& frame);

    bool accepting() const;
    // Frames taken while another still waited (that one dropped unseen),
    // and frames that had to be copied.
    unsigned long long overwritten() const;
    unsigned long long copied() const;

  private:
    mutable std::mutex m_mutex;
    std::vector<unsigned char> m_back;
    int m_width = 0, m_height = 0;
    bool m_accepting = false;
    bool m_waiting = false;
    unsigned long long m_overwritten = 0;
    unsigned long long m_copied = 0;
};
