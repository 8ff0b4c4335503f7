#pragma once
// One V4L2 camera as a capture device: its formats, the chosen one set when
// streaming starts, memory-mapped buffers and the worker thread that takes
// each filled buffer, hands it to the frame handler and queues it again.
// The worker waits on the node and on a wake-up of its own, so stop returns
// at once; a node that fails or reports the device gone ends the worker.
#include <atomic>
#include <mutex>
#include <thread>

#include "camera/uvc/uvc_capture_backend.h"
#include "camera/uvc/uvc_v4l2_nodes.h"

class UvcV4l2Device : public UvcCaptureDevice {
  public:
    // `pixelFormats[i]` is the V4L2 pixel format of `formats[i]`.
    UvcV4l2Device(V4l2Node node, std::vector<UvcFormat> formats, std::vector<uint32_t> pixelFormats,
                  int active);
    ~UvcV4l2Device() override;
    UvcV4l2Device(const UvcV4l2Device&) = delete;
    UvcV4l2Device& operator=(const UvcV4l2Device&) = delete;

    std::vector<UvcFormat> formats() const override { return m_formats; }
    int activeFormat() const override;
    void setActiveFormat(int index) override;
    void setFrameHandler(FrameHandler handler) override;
    bool start() override;
    void stop() override;
    bool isRunning() const override { return m_running.load(); }

  private:
    struct Mapped {
        void* start = nullptr;
        size_t length = 0;
    };
    // What the stream gives: the pixel layout of its frames and their size.
    struct Streamed {
        UvcPixels pixels = UvcPixels::Rgb24;
        int width = 0, height = 0, bytesPerRow = 0;
    };

    bool setFormat(int index);
    bool mapBuffers();
    void releaseBuffers();
    void run();
    // Joins a worker that ended by itself or was stopped from its handler,
    // and gives its buffers back.
    void finish();

    const V4l2Node m_node;
    const std::vector<UvcFormat> m_formats;
    const std::vector<uint32_t> m_pixelFormats;
    mutable std::mutex m_mutex;  // the active format and the handler
    int m_active = 0;
    FrameHandler m_handler;
    Streamed m_streamed;
    std::vector<Mapped> m_buffers;
    int m_wake = -1;  // eventfd: the worker's stop signal
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_running{false};
    std::thread m_worker;
};
