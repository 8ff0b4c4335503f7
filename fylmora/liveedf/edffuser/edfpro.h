#pragma once
// The live extended-depth-of-field engine: while the focus moves through the
// specimen, the camera pushes every live frame; one worker fuses the queued
// frames in arrival order into a running result (balance, alignment and the
// chosen fuser, CZxProcess), stores the result in the caller's frame format
// and reports it through the result callback; the caller copies it out with
// readData. Errors end the worker and are reported through the event callback.
//
// Threads: the camera's frame thread calls pushBack; the worker runs every
// per-frame step and both callbacks, with no engine lock held; the GUI thread
// calls readData and deletes the engine. The queue mutex and the result mutex
// are never held together.
#include <opencv2/core.hpp>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "fylmora/common/fylmora_format.h"
#include "fylmora/liveedf/edffuser/edffuser.h"
#include "fylmora/liveedf/edffuser/zxprocess.h"

namespace fylmora {

enum eFylmoraEdfEvent : int {
    EdfEventError = 1,     // processing a frame raised an error; the worker has ended
    EdfEventNoMemory = 2,  // the same for lack of memory
};

// After every frame: `result` is always 0; `outData` the first byte of the
// engine's result (valid until the next result; copy it with readData),
// `stride` its row pitch in bytes, its size, and its OpenCV type.
using FylmoraEdfCallback = void (*)(void* userData, int result, void* outData, int stride, int outW,
                                    int outH, int outType);
using FylmoraEdfEventCallback = void (*)(void* userData, eFylmoraEdfEvent evt);

class CEdfPro {
  public:
    static constexpr size_t kQueueLimit = 3;

    // A method other than 0, 1 and 2, or a null result callback, raises
    // std::invalid_argument; the event callback may be null. No thread starts.
    CEdfPro(int method, FylmoraEdfCallback resultCallBack, FylmoraEdfEventCallback eventCallBack,
            void* userData, eFylmoraFormat format);
    // Stops and joins the worker (its frame in hand, callbacks included, ends
    // first), then releases everything.
    ~CEdfPro();
    CEdfPro(const CEdfPro&) = delete;
    CEdfPro& operator=(const CEdfPro&) = delete;

    // Starts the worker; does nothing while it runs.
    void startProcess();
    // Clears the running flag and joins the worker.
    void stopProcess();
    // Copies one frame of the engine's format into the queue (at most 3, the
    // oldest dropped first); ignored unless running. `depth` is ignored; a
    // stride of 0 is the default. A null buffer with pixels, or an odd
    // stride for a 16-bit format, raises cv::Exception.
    void pushBack(void* data, int width, int height, int depth, int stride);
    // Copies the result row by row to dst, `len` bytes apart; each row gives
    // at most its own bytes. Nothing before the first result.
    void readData(void* dst, int len);

    // The per-frame step on the calling thread, for a non-empty frame; only
    // while no worker runs (otherwise std::logic_error). Errors propagate.
    void processBuffer(const cv::Mat& frame);
    // Whether the grey frame differs from the last scene reference in more
    // than a little of an 8 x 8 grid; the first frame, and a frame of another
    // size, become the reference and count as a change. False for frames
    // under 8 x 8. Not used by the worker; call it from one thread.
    bool sceneChanged(const cv::Mat& frame);

    bool running() const { return m_running; }
    // Seams for tests and measurements.
    size_t queuedFrames();
    uint64_t processedFrames() const { return m_processed; }
    uint64_t droppedFrames() const { return m_dropped; }  // by the full queue
    // The mapping of the last frame the worker fused (read it in the result
    // callback, on the worker).
    const EdfAlignment& lastAlignment() const { return m_driver->lastAlignment(); }

  private:
    static void sthreadProcess(CEdfPro* self);
    void threadProcess();
    bool takeFrame(cv::Mat& frame);
    void processGuarded(cv::Mat& frame);
    void doEdfCallBack(cv::Mat& frame);
    void storeResult(const cv::Mat& image);
    void doEventCallBack(eFylmoraEdfEvent evt);

    eFylmoraFormat m_format;
    std::mutex m_queueMutex;   // m_frames
    std::mutex m_resultMutex;  // m_result
    std::condition_variable m_wake;
    std::unique_ptr<std::thread> m_thread;
    std::deque<cv::Mat> m_frames;
    FylmoraEdfCallback m_resultCallBack;
    FylmoraEdfEventCallback m_eventCallBack;
    void* m_userData;
    std::atomic<bool> m_running{false};
    cv::Mat m_result;
    cv::Mat m_sceneRef;
    std::unique_ptr<CZxProcess> m_driver;
    std::atomic<uint64_t> m_processed{0};
    std::atomic<uint64_t> m_dropped{0};
};

}  // namespace fylmora
