// The engine's life, its frame queue and its worker loop, and the manual
// repair and restart operations.
#include "fylmora/livestitch/zxprocessor.h"

#include <opencv2/imgproc.hpp>

#include <time.h>

#include <chrono>
#include <cmath>
#include <new>
#include <stdexcept>

namespace fylmora {

namespace {

constexpr size_t kQueueLimit = 21;   // frames waiting for the worker
constexpr size_t kChoiceWindow = 6;  // oldest frames compared by sharpness
// Bounds the worker's sleep, so a stop whose notification arrives just before the wait begins is
// still noticed about 20 ms later.
constexpr auto kIdleWait = std::chrono::milliseconds(20);

// Half the fourth root of the frame's area, rounded, times ten. For 1920 x 1080 the root is about
// 37.9, half of it rounds to 19, and the side is 190; 320 x 240 gives 80. Staying a multiple of
// ten lets the side divide exactly by the tenfold reduction.
int templateSide(int width, int height) {
    const double root = std::sqrt(std::sqrt(static_cast<double>(width) * height));
    return 10 * static_cast<int>(std::round(0.5 * root));
}

// Template sides come in tens, so 110 is the last to get a 200 region and 290 the last to get 300:
// a 1920 x 1080 frame, side 190, gets 300.
int regionSide(int templateSide) {
    if (templateSide <= 119) return 200;
    if (templateSide <= 299) return 300;
    return 400;
}

// Counts only the calling thread's processor time, so sleeping is excluded and both readings of a
// difference must come from the same thread.
double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

}  // namespace

cv::Mat squareLut() {
    cv::Mat lut(1, 256, CV_8UC1);
    for (int i = 0; i < 256; ++i) {
        // For example, 128 maps to 64 and 255 to 255: weak gradients are pushed down much more
        // than strong ones.
        lut.at<uchar>(i) = static_cast<uchar>(std::round(i * i / 255.0));
    }
    return lut;
}

double frameSharpness(const cv::Mat& image, const cv::Mat& lut) {
    if (image.empty()) return 0;
    cv::Mat grey;
    if (image.channels() == 3) {
        cv::cvtColor(image, grey, cv::COLOR_RGB2GRAY);
    } else {
        grey = image.clone();
    }
    cv::Mat gx, gy;
    // Signed 16-bit output keeps negative slopes, which 8 bits would cut to 0; convertScaleAbs
    // then takes the magnitude and saturates it at 255.
    cv::Sobel(grey, gx, CV_16S, 1, 0, 3, 1, 0, cv::BORDER_DEFAULT);
    cv::Sobel(grey, gy, CV_16S, 0, 1, 3, 1, 0, cv::BORDER_DEFAULT);
    cv::Mat ax, ay;
    cv::convertScaleAbs(gx, ax, 1);
    cv::convertScaleAbs(gy, ay, 1);
    cv::Mat mapped;
    cv::LUT(cv::max(ax, ay), lut, mapped);
    cv::Mat squares;
    // Widened before squaring, because an 8-bit product would saturate at 255. A mapped value of
    // 64 everywhere yields 64 / 255, about 0.25.
    mapped.convertTo(squares, CV_64F);
    squares = squares.mul(squares);
    return std::sqrt(cv::mean(squares)[0]) / 255.0;
}

CZxProcessor::CZxProcessor(int width, int height, long long canvasWidth, long long canvasHeight,
                           int background, FylmoraStitchCallback stitchCallBack,
                           FylmoraStitchEventCallback eventCallBack, void* userData,
                           eFylmoraFormat format)
    : m_format(format),
      m_frameSize(width, height),
      m_origin(static_cast<int>(canvasWidth) / 2, static_cast<int>(canvasHeight) / 2),
      m_stitchCallBack(stitchCallBack),
      m_eventCallBack(eventCallBack),
      m_userData(userData),
      m_rng(std::random_device{}()) {
    // Refused before the canvas starts its worker: every frame is reported.
    if (stitchCallBack == nullptr) {
        throw std::invalid_argument("CZxProcessor: the stitch callback must be given");
    }
    // The canvas receives `this` while the constructor is still running. The flags and counters
    // that blendCallBack touches have default initialisers, so they are already valid here.
    m_blend = std::make_unique<CZxBlend>(format, width, height, static_cast<int>(canvasWidth),
                                         static_cast<int>(canvasHeight), m_origin, background,
                                         &CZxProcessor::blendCallBack, this);
    m_orb = cv::ORB::create(5000, 1.2f, 8, 31, 0, 2, cv::ORB::HARRIS_SCORE, 31, 20);
    m_matcher = cv::DescriptorMatcher::create("BruteForce-Hamming");
    m_sqrLut = squareLut();
    const int k = templateSide(width, height);
    const int region = regionSide(k);
    m_tplSize = cv::Size(k, k);
    m_roiSize = cv::Size(region, region);
    // subProc starts this window k pixels before the predicted region corner, unless the frame's
    // border prevents it, which leaves a template of side k room to move k either way.
    m_searchSize = cv::Size(3 * k, 3 * k);
}

CZxProcessor::~CZxProcessor() {
    m_running = false;
    m_wake.notify_all();
    if (m_thread && m_thread->joinable()) m_thread->join();
    m_firstPushed = false;
    // Reset only after the join, since the worker uses the canvas, and before the members are
    // destroyed, since the canvas's own worker reports into them.
    m_blend.reset();
}

void CZxProcessor::startProcess() {
    if (m_thread) {
        if (m_running) return;
        // A worker that ended on an error has left its thread to be joined.
        if (m_thread->joinable()) m_thread->join();
        m_thread.reset();
    }
    // Set before the thread exists: threadProcess tests it first and would return at once if it
    // were still false. Frames left from an earlier run stay queued and are taken first.
    m_running = true;
    m_mode = 1;
    try {
        m_thread = std::make_unique<std::thread>(&CZxProcessor::threadProcess, this);
    } catch (...) {
        m_running = false;
        throw;
    }
}

void CZxProcessor::pushBack(void* data, int width, int height, int depth, int stride) {
    (void)depth;
    if (!m_running) return;
    // The clone gives the queue its own pixels, so the caller may reuse its buffer as soon as this
    // returns.
    cv::Mat frame = infmtmat(m_format, data, width, height, stride, true).clone();
    if (frame.empty()) return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_frames.size() >= kQueueLimit) {
            m_frames.pop_front();
            ++m_dropped;
        }
        // Numbered under the same lock as the insertion, so the queue is always in ascending
        // sequence; takeSharpest relies on that when it removes frames. A dropped frame leaves a
        // gap in the numbers.
        m_frames.push_back(ZxQueuedFrame{std::move(frame), m_nextSequence++});
        ++m_pushed;
    }
    m_wake.notify_one();
}

// Must not be called from a callback running on the worker, which would then be joining itself.
void CZxProcessor::stopProcess() {
    m_running = false;
    m_wake.notify_all();
    if (!m_thread) return;
    if (m_thread->joinable()) m_thread->join();
    m_thread.reset();
}

void CZxProcessor::getCropParams(int& x, int& y, int& width, int& height) {
    m_blend->getCropParams(x, y, width, height);
}

// Plain fields that the worker reads without a lock, hence set before it starts.
void CZxProcessor::setObserver(FylmoraStitchObserver observer, void* user) {
    m_observer = observer;
    m_observerUser = user;
}

size_t CZxProcessor::queuedFrames() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frames.size();
}

double CZxProcessor::calFV(const cv::Mat& image) const {
    return frameSharpness(image, m_sqrLut);
}

cv::Mat CZxProcessor::reduce(const cv::Mat& image) const {
    cv::Mat small;
    cv::resize(image, small, cv::Size(image.cols / m_scale, image.rows / m_scale), 0, 0,
               cv::INTER_LINEAR);
    return small;
}

void CZxProcessor::threadProcess() {
    while (m_running) {
        // Read before the choice, so the reported time includes measuring the candidates.
        const double start = threadCpuSeconds();
        ZxQueuedFrame taken;
        if (!takeSharpest(taken)) continue;
        processGuarded(taken, start);
    }
}

bool CZxProcessor::takeSharpest(ZxQueuedFrame& taken) {
    std::vector<ZxQueuedFrame> candidates;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_wake.wait_for(lock, kIdleWait, [this] { return !m_frames.empty() || !m_running; });
        // Stopping wins over waiting frames, which therefore remain in the queue.
        if (!m_running || m_frames.empty()) return false;
        const size_t n = std::min(m_frames.size(), kChoiceWindow);
        // Copying a cv::Mat shares its pixels, so this is cheap and keeps a candidate alive even
        // if pushBack drops it meanwhile.
        candidates.assign(m_frames.begin(), m_frames.begin() + static_cast<long>(n));
    }
    // Measured without the lock, so pushBack never waits for it; the chosen
    // frame is found again by its number.
    size_t best = 0;
    double bestSharpness = calFV(reduce(candidates[0].frame));
    for (size_t i = 1; i < candidates.size(); ++i) {
        const double sharpness = calFV(reduce(candidates[i].frame));
        // Strictly greater, so the oldest of equally sharp frames is taken.
        if (sharpness > bestSharpness) {
            bestSharpness = sharpness;
            best = i;
        }
    }
    m_sharpness = bestSharpness;
    taken = candidates[best];
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Removes the chosen frame and everything older, so frames are processed in ascending
        // order. With 10 to 15 compared and 12 sharpest, 10 and 11 are skipped and 13 to 15 stay
        // for the next choice.
        while (!m_frames.empty() && m_frames.front().sequence <= taken.sequence) {
            m_frames.pop_front();
        }
    }
    return !taken.frame.empty();
}

// An exception leaving the thread function would terminate the program, so failures of processing,
// and of the callbacks made within it, become one event here.
void CZxProcessor::processGuarded(const ZxQueuedFrame& taken, double cpuStart) {
    eFylmoraStitchEvent failure = StitchEventError;
    try {
        processBuffer(taken.frame, taken.sequence);
        if (m_observer) {
            m_observation.cpuSeconds = threadCpuSeconds() - cpuStart;
            m_observation.mode = m_mode;
            m_observer(m_observerUser, m_observation);
        }
        return;
    } catch (const cv::Exception& e) {
        if (e.code == cv::Error::StsNoMem) failure = StitchEventNoMemory;
    } catch (const std::bad_alloc&) {
        failure = StitchEventNoMemory;
    } catch (...) {
    }
    // The worker ends after this pass; queued frames wait until deletion.
    m_running = false;
    doEventCallBack(failure);
}

void CZxProcessor::doEventCallBack(eFylmoraStitchEvent event) {
    if (m_eventCallBack) m_eventCallBack(m_userData, event);
}

// Runs on the canvas's thread, so it changes only atomics; the worker's other state stays out of
// reach.
void CZxProcessor::blendCallBack(void* engine, eFylmoraStitchEvent event) {
    auto* self = static_cast<CZxProcessor*>(engine);
    self->m_updated = 1;
    if (event == StitchEventBlended) ++self->m_blended;
    if (event == StitchEventExpanding) self->m_sizeChanged = 1;
    if (event >= StitchEventError && event <= StitchEventExpanded) self->doEventCallBack(event);
}

void CZxProcessor::switchMode(bool on, int mode, eFylmoraStitchEvent entered,
                              eFylmoraStitchEvent left) {
    if (on) {
        m_mode = mode;
        doEventCallBack(entered);
        return;
    }
    int current = mode;
    // Leaves only if `mode` is still current: switching repair off during restart mode changes
    // nothing and sends no event.
    if (m_mode.compare_exchange_strong(current, 1)) doEventCallBack(left);
}

void CZxProcessor::setMRepairMode(bool on) {
    // Disarmed before the mode changes, so the worker cannot meet repair mode with an arm left
    // from an earlier session.
    if (on) m_repairArmed = false;
    switchMode(on, 3, StitchEventRepairOn, StitchEventRepairOff);
}

void CZxProcessor::doMRepair(bool arm) {
    if (m_mode == 3) m_repairArmed = arm;
}

void CZxProcessor::setRestartMode(bool on) {
    switchMode(on, 5, StitchEventRestartOn, StitchEventRestartOff);
}

void CZxProcessor::doRestart(bool restart) {
    if (m_mode != 5) return;
    // Stored before the mode returns to 1, so a worker that sees tracking again also finds the
    // request. Either value of `restart` leaves restart mode.
    m_restartPending = restart;
    int mode = 5;
    if (m_mode.compare_exchange_strong(mode, 1)) doEventCallBack(StitchEventRestartOff);
}

bool CZxProcessor::setRefPos(int x, int y) {
    // Read once, so both tests below judge the same mode even if another thread switches it.
    const int mode = m_mode;
    if (mode == 5) {
        // The canvas's own conversion belongs to the worker; its growth is
        // read under the canvas lock instead.
        const cv::Point grown = m_blend->growOffset();
        // View positions count from the canvas centre. With origin (5000, 4000) and growth (500,
        // 0), canvas point (6500, 4200) becomes view (1000, 200).
        const cv::Point2d view(x - grown.x - m_origin.x, y - grown.y - m_origin.y);
        {
            std::lock_guard<std::mutex> lock(m_requestMutex);
            m_pendingRefPos = view;
        }
        // Sent after the lock is released, so the callback may call setRefPos again without
        // deadlock. A later request replaces one not yet applied.
        doEventCallBack(StitchEventRefPos);
        return true;
    }
    if (mode == 3) {
        cv::Mat region;
        if (!m_blend->getRoiImg(x, y, region)) {
            doEventCallBack(StitchEventRefFailed);
            return false;
        }
        {
            std::lock_guard<std::mutex> lock(m_requestMutex);
            m_pendingRefFrame = region;
        }
        doEventCallBack(StitchEventRefSet);
        return true;
    }
    return false;
}

void CZxProcessor::applyRequests() {
    std::lock_guard<std::mutex> lock(m_requestMutex);
    if (m_pendingRefPos) {
        m_refPos = *m_pendingRefPos;
        m_pendingRefPos.reset();
    }
    if (!m_pendingRefFrame.empty()) {
        // The assignment shares the pixels, so the release below drops only the pending handle and
        // marks the request as consumed.
        m_refFrame = m_pendingRefFrame;
        m_pendingRefFrame.release();
    }
}

}  // namespace fylmora
