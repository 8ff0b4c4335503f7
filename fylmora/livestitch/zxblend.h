#pragma once
// The panorama of live stitching: a canvas with its coverage mask, the
// bookkeeping that turns the engine's frame offsets into canvas positions and
// judges which frames are worth blending, growth of the canvas when the stage
// leaves it, and a worker thread that blends queued frames one at a time.
//
// Threads: the engine's worker calls offsetToView, offsetFromView,
// pushFrameToBlend and expandImg and owns the position bookkeeping; the blend
// worker takes queued frames and blends them; the view's thread calls getData
// (and getCropParams once the engine has stopped). m_mutex guards the queue and
// every read, write and replacement of the canvas and the mask.
#include <opencv2/core.hpp>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "fylmora/common/fylmora_format.h"
#include "fylmora/livestitch/stitch_event.h"

namespace fylmora {

// How the corners followed from the painted canvas into a new frame judge the
// frame's position.
struct TrackVerdict {
    bool tracked = false;  // enough corners were followed to judge at all
    bool keep = true;      // false: the tracking error is too large, drop the frame
    cv::Point shift;       // correction of the frame's canvas position
    cv::Point2d motion;    // the corners' mean motion, which `shift` rounds and opposes
};

// Only corners whose flow status is 1 count; fewer than 11 of them decide
// nothing. Their mean error above 35 drops the frame; otherwise the position
// moves against their mean motion, rounded half away from zero.
TrackVerdict judgeTracking(const std::vector<cv::Point2f>& from, const std::vector<cv::Point2f>& to,
                           const std::vector<unsigned char>& status,
                           const std::vector<float>& error);

class CZxBlend {
  public:
    struct BlendFrame {
        cv::Mat frame;  // shares the engine's pixels
        int x = 0;      // canvas position while it waits
        int y = 0;
        cv::Point2d fraction;  // where the frame lies beyond (x, y), below a pixel
    };

    // Where the canvas pixels are, for the engine's report; read them only
    // through getData.
    struct CanvasLayout {
        const unsigned char* data = nullptr;
        size_t step = 0;
        int width = 0;
        int height = 0;
    };

    // Only FormatRgb24 frames are taken; other formats, and sizes below one
    // pixel, raise std::invalid_argument. `background`: 0 white with grey
    // tiles, 2 black, anything else white.
    CZxBlend(eFylmoraFormat format, const int& frameWidth, const int& frameHeight,
             const int& canvasWidth, const int& canvasHeight, cv::Point origin, int background,
             FylmoraStitchEventCallback callback, void* user);
    ~CZxBlend();
    CZxBlend(const CZxBlend&) = delete;
    CZxBlend& operator=(const CZxBlend&) = delete;

    // Engine thread. View position to canvas position; `far` when it lies more
    // than a frame size from the last queued frame, `outside` (only ever set)
    // when the frame's rectangle leaves the canvas. Returns the motion gate.
    bool offsetToView(int& x, int& y, bool& far, bool& outside);
    void offsetFromView(int& x, int& y);
    bool isValidFrame(const int& x, const int& y);
    // Queues a frame at a canvas position (at most 11 wait, the oldest dropped
    // first); false when it lies within a tenth of a frame of the last one.
    // `fraction` (each within half a pixel) places the frame's corner at
    // (x, y) + fraction: the blend resamples the frame there.
    bool pushFrameToBlend(const cv::Mat& frame, int& x, int& y, cv::Point2d fraction = {});
    // Grows the canvas by four frame sizes on the side(s) the frame at (x, y)
    // leaves and shifts (x, y) with it. All or nothing: on an error (out of
    // memory raises cv::Exception with StsNoMem) nothing has changed.
    void expandImg(int& x, int& y);
    void setSharp(bool sharp) { m_sharp = sharp; }

    // View thread. Copies the canvas region (x, y, w, h) (w = 0: the whole
    // canvas) resized to width x height into `dst`, rows of 24-bit pixels padded
    // to 4 bytes. False, `dst` untouched, while the canvas grows or when the
    // region or the destination is not a valid rectangle of pixels.
    bool getData(void* dst, int width, int height, int x, int y, int w, int h);
    // Bounding box of every reported frame in canvas pixels, clipped to the
    // canvas; w and h are 0 when nothing of it lies on the canvas.
    void getCropParams(int& x, int& y, int& w, int& h);
    bool getRoiImg(const int& x, const int& y, cv::Mat& out);

    // Region input and output of one blend: the frame rectangle at (x, y) of
    // canvas and mask. False while the canvas grows or when the rectangle does
    // not lie on the canvas.
    bool readAndWrite(cv::Mat& image, cv::Mat& mask, const int& x, const int& y, bool read);
    void fillBackground(cv::Mat& image) const;
    void calTexSize(const int& x, const int& y);
    bool isOffsetInValid(const int& x, const int& y) const;

    // Blending one frame into the canvas (blend worker), its corner at
    // (x, y) + fraction.
    bool blend(cv::Mat frame, int& x, int& y, cv::Point2d fraction = {});
    // Moves (x, y) against the corners' motion when it rounds to a whole
    // pixel or more; with `fraction`, by that motion exactly, the part below a
    // pixel left in `fraction`.
    bool reCheck(const cv::Mat& region, const cv::Mat& frame, const cv::Mat& maskRegion, int& x,
                 int& y, bool& keep, cv::Point2d* fraction = nullptr);
    // The frame resampled so that its corner lies `fraction` on (bicubic).
    static cv::Mat placedAt(const cv::Mat& frame, cv::Point2d fraction);
    static cv::Rect findSearchErea(cv::Mat& image);
    void fillOverlapArea(cv::Mat region, cv::Mat maskRegion, cv::Mat frame, cv::Mat& out);
    void diffBrightness(const cv::Mat& region, const cv::Mat& frame, const cv::Mat& maskRegion,
                        int& diff);
    bool calMinWidth(const cv::Mat& maskRegion, int& bandWidth, int& bands, int diff);

    // Read-outs (each takes the canvas lock where it reads shared state).
    CanvasLayout canvasLayout();
    cv::Mat coverageMask();  // a copy
    size_t queuedFrames();
    cv::Point growOffset();
    cv::Point lastPush() const { return m_lastPush; }  // engine thread
    int maxLevels() const { return m_maxLevels; }
    bool lastBlendFailed() const { return m_lastBlendFailed; }

  private:
    static void sthreadProcess(void* self);
    void threadProcess();
    void report(eFylmoraStitchEvent code);
    bool fitsCanvas(int x, int y, int canvasWidth, int canvasHeight) const;
    bool regionIoLocked(cv::Mat& image, cv::Mat& mask, int x, int y, bool read);
    // readAndWrite for a frame taken when the canvas had grown by `taken`:
    // moves (x, y) by any growth since, then reads or writes.
    bool readAndWriteTaken(cv::Mat& image, cv::Mat& mask, int& x, int& y, cv::Point& taken,
                           bool read);
    bool blendTaken(cv::Mat frame, int& x, int& y, cv::Point taken, cv::Point2d fraction);

    eFylmoraFormat m_format;
    int m_frameWidth;
    int m_frameHeight;
    cv::Point m_origin;
    int m_background;
    cv::Point m_moveAcc;
    cv::Point m_moveThreshold;
    cv::Point m_lastPos;
    cv::Point m_lastStep{-1, -1};
    cv::Point m_growOffset;
    int m_maxX;
    int m_minX;
    int m_maxY;
    int m_minY;
    int m_canvasWidth;
    int m_canvasHeight;
    cv::Mat m_canvas;
    cv::Mat m_mask;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::atomic<bool> m_running{true};
    std::thread m_thread;
    cv::Point m_lastPush{-1, -1};
    FylmoraStitchEventCallback m_callback;
    void* m_user;
    int m_maxLevels;
    std::deque<BlendFrame> m_queue;
    std::atomic<bool> m_lastBlendFailed{false};
    std::atomic<bool> m_sharp{true};
    std::atomic<bool> m_expanding{false};
};

}  // namespace fylmora
