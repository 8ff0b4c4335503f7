/*
 * Keeps a growing RGB canvas and its coverage mask, and passes queued frames to one worker thread
 * that blends them in. A view offset becomes a canvas position by adding the origin and the growth
 * offset, is judged for movement and fit, and is then queued. Growing to the left or top moves the
 * old content, so the growth offset, the last pushed position and the waiting frames are shifted
 * together under m_mutex. Region reads and writes take the same mutex and refuse while a growth is
 * running.
 */
#include "fylmora/livestitch/zxblend.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <new>
#include <stdexcept>

namespace fylmora {

namespace {

constexpr size_t kQueueLimit = 11;
constexpr int kGrowthFrames = 4;
constexpr int kTileSize = 128;
constexpr unsigned char kTileGrey = 204;
constexpr auto kIdleWait = std::chrono::milliseconds(20);
constexpr double kLn2 = 0.6931471805599453;

// Takes the base-2 logarithm of the shorter side, less 4, truncated and capped at 7: 1920 x 1080
// gives 10.08 - 4, so 6, and a shorter side of 2048 or more gives 7.
int bandLimit(int frameWidth, int frameHeight) {
    const double bands = std::log(std::min(frameWidth, frameHeight)) / kLn2 - 4.0;
    return std::min(7, static_cast<int>(bands));
}

// Clears the growth flag on every way out of a growth.
class ExpandingFlag {
  public:
    explicit ExpandingFlag(std::atomic<bool>& flag) : m_flag(flag) { m_flag = true; }
    ~ExpandingFlag() { m_flag = false; }
    ExpandingFlag(const ExpandingFlag&) = delete;
    ExpandingFlag& operator=(const ExpandingFlag&) = delete;

  private:
    std::atomic<bool>& m_flag;
};

// One side's growth for a frame whose near edge is at `pos`: how many pixels
// the canvas gains and how far its old content moves.
struct Growth {
    long long size;
    int shift;
};

// Adds four frame sizes on the side that was crossed. With 1000-pixel frames on a 3000-pixel
// canvas, pos -5 gives size 7000 and shift 4000, so the frame lands at 3995; pos 2500 gives the
// same size with shift 0, since growth to the right or bottom leaves old positions as they are.
// The sums are long long so that the caller can test them against INT_MAX.
Growth growAlong(int pos, int frameSize, int canvasSize) {
    const long long step = static_cast<long long>(kGrowthFrames) * frameSize;
    if (pos < 0) return {canvasSize + step, static_cast<int>(step)};
    if (static_cast<long long>(pos) + frameSize > canvasSize) return {canvasSize + step, 0};
    return {canvasSize, 0};
}

}  // namespace

CZxBlend::CZxBlend(eFylmoraFormat format, const int& frameWidth, const int& frameHeight,
                   const int& canvasWidth, const int& canvasHeight, cv::Point origin,
                   int background, FylmoraStitchEventCallback callback, void* user)
    : m_format(format),
      m_frameWidth(frameWidth),
      m_frameHeight(frameHeight),
      m_origin(origin),
      m_background(background),
      m_moveThreshold(frameWidth / 2, frameHeight / 2),
      m_lastPos(origin),
      m_maxX(origin.x + frameWidth),
      m_minX(origin.x),
      m_maxY(origin.y + frameHeight),
      m_minY(origin.y),
      m_canvasWidth(canvasWidth),
      m_canvasHeight(canvasHeight),
      m_callback(callback),
      m_user(user) {
    if (format != FormatRgb24) {
        throw std::invalid_argument("CZxBlend: the canvas takes 24-bit RGB frames only");
    }
    if (frameWidth < 1 || frameHeight < 1 || canvasWidth < 1 || canvasHeight < 1) {
        throw std::invalid_argument("CZxBlend: frame and canvas need at least one pixel");
    }
    m_maxLevels = bandLimit(frameWidth, frameHeight);
    m_mask = cv::Mat::zeros(canvasHeight, canvasWidth, CV_8UC1);
    m_canvas.create(canvasHeight, canvasWidth, CV_8UC3);
    fillBackground(m_canvas);
    // Last, so that a failed allocation above leaves no thread behind.
    m_thread = std::thread(&CZxBlend::sthreadProcess, this);
}

CZxBlend::~CZxBlend() {
    {
        // Changing the flag under the mutex keeps it from slipping in between the worker's test of
        // its wait condition and its going to sleep, where the notification would be lost. Frames
        // still queued are not blended.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_running = false;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

void CZxBlend::sthreadProcess(void* self) {
    static_cast<CZxBlend*>(self)->threadProcess();
}

void CZxBlend::report(eFylmoraStitchEvent code) {
    if (m_callback) m_callback(m_user, code);
}

void CZxBlend::threadProcess() {
    try {
        while (m_running) {
            BlendFrame item;
            cv::Point taken;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait_for(lock, kIdleWait, [this] { return !m_queue.empty() || !m_running; });
                if (!m_running) break;
                if (m_queue.empty()) continue;
                item = std::move(m_queue.front());
                m_queue.pop_front();
                // Read under the same lock as the pop, so it is the growth offset that the frame's
                // position was expressed in. A later growth can then be corrected for by the
                // difference.
                taken = m_growOffset;
            }
            // The result is fed back to the producer side: after a failure isValidFrame accepts a
            // frame without movement and pushFrameToBlend accepts one at the same place.
            m_lastBlendFailed = !blendTaken(item.frame, item.x, item.y, taken, item.fraction);
            // Sent for a failed blend too; it says that a frame was taken, not that it reached the
            // canvas.
            report(StitchEventBlended);
        }
    } catch (const cv::Exception& e) {
        // The worker ends here; queued frames wait until the canvas goes.
        report(e.code == cv::Error::StsNoMem ? StitchEventNoMemory : StitchEventError);
    } catch (const std::bad_alloc&) {
        report(StitchEventNoMemory);
    } catch (...) {
        report(StitchEventError);
    }
}

void CZxBlend::fillBackground(cv::Mat& image) const {
    if (image.empty()) return;
    image.setTo(cv::Scalar::all(m_background == 2 ? 0 : 255));
    // Rows of tiles are counted from the bottom, and odd rows start one tile to the right. An
    // image 300 rows high gets bands 172 to 299, 44 to 171 and 0 to 43, so the cut-off band is at
    // the top.
    if (m_background != 0) return;
    // Tiles anchored at the bottom-left corner, which is grey.
    for (int k = 0; kTileSize * k < image.rows; ++k) {
        const int bottom = image.rows - kTileSize * k;  // exclusive
        const int top = std::max(0, bottom - kTileSize);
        for (int left = (k % 2) * kTileSize; left < image.cols; left += 2 * kTileSize) {
            const int width = std::min(kTileSize, image.cols - left);
            image(cv::Rect(left, top, width, bottom - top)).setTo(cv::Scalar::all(kTileGrey));
        }
    }
}

// Extends the bounding box of the frame positions seen so far; it never shrinks. The box is kept
// without the growth offset, so growing the canvas does not require rewriting it, and
// getCropParams adds the offset when it reads.
void CZxBlend::calTexSize(const int& x, const int& y) {
    m_minX = std::min(m_minX, x);
    m_maxX = std::max(m_maxX, x + m_frameWidth);
    m_minY = std::min(m_minY, y);
    m_maxY = std::max(m_maxY, y + m_frameHeight);
}

// Turns a view offset into a canvas position in place. The bounding box and the movement test run
// before the growth offset is added, otherwise a growth would look like a movement of the stage.
// `far` is written on each call, but `outside` is only ever set to true, so the caller must clear
// it first.
bool CZxBlend::offsetToView(int& x, int& y, bool& far, bool& outside) {
    x += m_origin.x;
    y += m_origin.y;
    calTexSize(x, y);
    const bool valid = isValidFrame(x, y);
    if (m_lastPush == cv::Point(-1, -1)) {
        // Placed just beyond the tenth of a frame that pushFrameToBlend treats as a repeat, so the
        // first frame is not refused: at a width of 1000 the distance is 101 against a tolerance
        // of 100.
        m_lastPush = cv::Point(x + m_frameWidth / 10 + 1, y + m_frameHeight / 10 + 1);
    }
    x += m_growOffset.x;
    y += m_growOffset.y;
    const auto jumped = [](int from, int to, int frameSize) {
        return static_cast<float>(std::abs(from - to) / static_cast<double>(frameSize)) > 1.0f;
    };
    far = jumped(m_lastPush.x, x, m_frameWidth) || jumped(m_lastPush.y, y, m_frameHeight);
    if (!fitsCanvas(x, y, m_canvasWidth, m_canvasHeight)) outside = true;
    return valid;
}

void CZxBlend::offsetFromView(int& x, int& y) {
    x -= m_growOffset.x + m_origin.x;
    y -= m_growOffset.y + m_origin.y;
}

// Decides whether a frame is worth blending, from path length and not from distance: steps add up
// by absolute value, so moving back and forth counts too. With a threshold of 500, steps of 200
// pass on the third, at 600, and the sum restarts from 0, not from 100. It updates the position,
// step and sums, so it must run once per frame.
bool CZxBlend::isValidFrame(const int& x, const int& y) {
    const cv::Point step(x - m_lastPos.x, y - m_lastPos.y);
    m_lastPos = cv::Point(x, y);
    m_moveAcc.x += std::abs(step.x);
    m_moveAcc.y += std::abs(step.y);
    bool valid;
    if (m_moveAcc.x >= m_moveThreshold.x) {
        m_moveAcc.x = 0;
        if (m_moveAcc.y >= m_moveThreshold.y) m_moveAcc.y = 0;
        valid = true;
    } else if (m_moveAcc.y >= m_moveThreshold.y) {
        m_moveAcc.y = 0;
        valid = true;
    } else if (step == cv::Point(0, 0) && m_lastStep != cv::Point(0, 0)) {
        valid = true;  // the stage has just stopped
    } else {
        // Without enough travel or a fresh stop, a frame still passes if the last blend failed or
        // m_sharp is off.
        valid = m_lastBlendFailed || !m_sharp;
    }
    m_lastStep = step;
    return valid;
}

bool CZxBlend::pushFrameToBlend(const cv::Mat& frame, int& x, int& y, cv::Point2d fraction) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_queue.size() >= kQueueLimit) m_queue.pop_front();
        // Refuses a frame within a tenth of a frame of the last accepted one on both axes; being
        // further off on a single axis is enough to pass.
        if (!m_lastBlendFailed && std::abs(x - m_lastPush.x) <= m_frameWidth / 10 &&
            std::abs(y - m_lastPush.y) <= m_frameHeight / 10) {
            return false;
        }
        // One failure excuses one repeat; the worker sets the flag again if that blend fails as
        // well.
        m_lastBlendFailed = false;
        m_queue.push_back(BlendFrame{frame, x, y, fraction});
        m_lastPush = cv::Point(x, y);
    }
    m_wake.notify_one();
    return true;
}

// Grows the canvas so that a frame at (x, y) finds room, and moves x and y to the new coordinates.
// The caller must not hold m_mutex, which is taken twice here and is not recursive. The new images
// are filled outside the lock, so other users of the mutex wait only for the final swap.
void CZxBlend::expandImg(int& x, int& y) {
    ExpandingFlag expanding(m_expanding);
    // Any region write in progress ends before the old images are read; later
    // ones see the flag and refuse.
    { std::lock_guard<std::mutex> handshake(m_mutex); }

    const Growth across = growAlong(x, m_frameWidth, m_canvasWidth);
    const Growth down = growAlong(y, m_frameHeight, m_canvasHeight);
    if (across.size == m_canvasWidth && down.size == m_canvasHeight) return;
    if (across.size > INT_MAX || down.size > INT_MAX) {
        CV_Error(cv::Error::StsNoMem, "the canvas would exceed the largest image size");
    }
    const int width = static_cast<int>(across.size);
    const int height = static_cast<int>(down.size);
    const cv::Rect old(across.shift, down.shift, m_canvasWidth, m_canvasHeight);

    cv::Mat mask = cv::Mat::zeros(height, width, CV_8UC1);
    m_mask.copyTo(mask(old));
    cv::Mat canvas(height, width, m_canvas.type());
    fillBackground(canvas);
    m_canvas.copyTo(canvas(old));

    {
        // Images, sizes and stored positions change in one locked step; a reader that saw the new
        // canvas with the old offset would address the wrong pixels. The bounding box stays as it
        // is, being free of the growth offset.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_mask = mask;
        m_canvas = canvas;
        m_canvasWidth = width;
        m_canvasHeight = height;
        m_growOffset += cv::Point(across.shift, down.shift);
        m_lastPush += cv::Point(across.shift, down.shift);
        for (BlendFrame& waiting : m_queue) {
            waiting.x += across.shift;
            waiting.y += down.shift;
        }
    }
    x += across.shift;
    y += down.shift;
}

// A frame ending exactly on the right or bottom edge still fits. The sums are widened so that a
// large offset cannot overflow int and appear to fit.
bool CZxBlend::fitsCanvas(int x, int y, int canvasWidth, int canvasHeight) const {
    return x >= 0 && y >= 0 && static_cast<long long>(x) + m_frameWidth <= canvasWidth &&
           static_cast<long long>(y) + m_frameHeight <= canvasHeight;
}

bool CZxBlend::isOffsetInValid(const int& x, const int& y) const {
    return !fitsCanvas(x, y, m_canvasWidth, m_canvasHeight);
}

// The caller must hold m_mutex. Returns false, touching neither canvas nor mask, while a growth
// runs or when the frame does not lie wholly inside.
bool CZxBlend::regionIoLocked(cv::Mat& image, cv::Mat& mask, int x, int y, bool read) {
    if (m_expanding || m_canvas.empty() || m_mask.empty()) return false;
    if (!fitsCanvas(x, y, m_canvas.cols, m_canvas.rows)) return false;
    const cv::Rect rect(x, y, m_frameWidth, m_frameHeight);
    if (read) {
        m_canvas(rect).copyTo(image);
        m_mask(rect).copyTo(mask);
        return true;
    }
    // A write needs exactly one frame of pixels: copyTo on a view reallocates the view instead of
    // writing through it when size or type differ, and the canvas would stay unchanged. A failed
    // check throws cv::Exception.
    CV_Assert(image.size() == rect.size() && image.type() == CV_8UC3);
    CV_Assert(mask.size() == rect.size() && mask.type() == CV_8UC1);
    outfmtmat(m_format, image, true).copyTo(m_canvas(rect));
    mask.copyTo(m_mask(rect));
    return true;
}

bool CZxBlend::readAndWrite(cv::Mat& image, cv::Mat& mask, const int& x, const int& y, bool read) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return regionIoLocked(image, mask, x, y, read);
}

// Brings a position read at growth offset `taken` up to date before the access. If taken.x was 0
// and the canvas has since shifted by 4000, x 50 becomes 4050. `taken` is then advanced, so a
// second call with the same variables does not add the shift again; this happens even if the
// access is refused.
bool CZxBlend::readAndWriteTaken(cv::Mat& image, cv::Mat& mask, int& x, int& y, cv::Point& taken,
                                 bool read) {
    std::lock_guard<std::mutex> lock(m_mutex);
    x += m_growOffset.x - taken.x;
    y += m_growOffset.y - taken.y;
    taken = m_growOffset;
    return regionIoLocked(image, mask, x, y, read);
}

bool CZxBlend::getRoiImg(const int& x, const int& y, cv::Mat& out) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_canvas.empty() || !fitsCanvas(x, y, m_canvas.cols, m_canvas.rows)) return false;
    // Cloned so that the result keeps its pixels when later blends write to the canvas.
    out = m_canvas(cv::Rect(x, y, m_frameWidth, m_frameHeight)).clone();
    return true;
}

bool CZxBlend::getData(void* dst, int width, int height, int x, int y, int w, int h) {
    if (m_expanding) return false;
    if (dst == nullptr || width <= 0 || height <= 0) return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    // The flag is tested again because a growth may have begun while this thread waited for the
    // mutex; the earlier test only spares that wait.
    if (m_expanding || m_canvas.empty()) return false;
    const cv::Rect whole(0, 0, m_canvas.cols, m_canvas.rows);
    // A zero width selects the whole canvas, and x, y and h are then ignored. Otherwise the region
    // must lie fully inside; it is refused, not clipped.
    const cv::Rect region = w == 0 ? whole : cv::Rect(x, y, w, h);
    if (region.width <= 0 || region.height <= 0 || (region & whole) != region) return false;

    const int bitsPerPixel = 8 * m_canvas.channels();
    // Wraps the caller's memory without copying, so dst must hold `height` rows of the default
    // stride. Both copyTo and resize write straight into it, as size and type already match.
    cv::Mat out(height, width, m_canvas.type(), dst,
                static_cast<size_t>(defaultStride(width, bitsPerPixel)));
    const cv::Mat source = m_canvas(region);
    if (out.size() == region.size()) {
        source.copyTo(out);
        return true;
    }
    // Area averaging when the view shrinks the region, so a zoomed-out view
    // does not alias; interpolation when it enlarges.
    const bool shrinks = static_cast<long long>(width) * height <
                         static_cast<long long>(region.width) * region.height;
    cv::resize(source, out, out.size(), 0, 0, shrinks ? cv::INTER_AREA : cv::INTER_LINEAR);
    return true;
}

// Moves the bounding box into canvas coordinates and clips it: with a growth offset of 4000, a
// leftmost position of -5 becomes 3995. Without any overlap, width and height come out as 0.
void CZxBlend::getCropParams(int& x, int& y, int& w, int& h) {
    cv::Rect onCanvas;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const cv::Rect box(m_growOffset.x + m_minX, m_growOffset.y + m_minY, m_maxX - m_minX,
                           m_maxY - m_minY);
        onCanvas = box & cv::Rect(0, 0, m_canvas.cols, m_canvas.rows);
    }
    x = onCanvas.x;
    y = onCanvas.y;
    w = onCanvas.width;
    h = onCanvas.height;
}

// The data pointer refers to the current canvas buffer. A growth replaces that buffer, so the
// layout has to be fetched again afterwards.
CZxBlend::CanvasLayout CZxBlend::canvasLayout() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return {m_canvas.data, m_canvas.step[0], m_canvas.cols, m_canvas.rows};
}

cv::Mat CZxBlend::coverageMask() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_mask.clone();
}

size_t CZxBlend::queuedFrames() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_queue.size();
}

cv::Point CZxBlend::growOffset() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_growOffset;
}

}  // namespace fylmora
