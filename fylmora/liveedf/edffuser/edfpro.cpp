// The engine's life, its frame queue, its worker and the result.
#include "fylmora/liveedf/edffuser/edfpro.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

namespace fylmora {

namespace {

constexpr auto kIdleWait = std::chrono::milliseconds(20);

}  // namespace

CEdfPro::CEdfPro(int method, FylmoraEdfCallback resultCallBack,
                 FylmoraEdfEventCallback eventCallBack, void* userData, eFylmoraFormat format)
    : m_format(format),
      m_resultCallBack(resultCallBack),
      m_eventCallBack(eventCallBack),
      m_userData(userData) {
    // Refused here, never found out on the worker: every result is reported,
    // and without a fuser nothing would be fused.
    if (resultCallBack == nullptr) {
        throw std::invalid_argument("CEdfPro: the result callback must be given");
    }
    if (!isEdfMethod(method)) {
        throw std::invalid_argument("CEdfPro: unknown fusion method " + std::to_string(method));
    }
    m_driver = std::make_unique<CZxProcess>(method);
}

CEdfPro::~CEdfPro() {
    stopProcess();
    m_frames.clear();
    m_result.release();
    m_sceneRef.release();
    m_driver.reset();
}

void CEdfPro::startProcess() {
    if (m_thread) {
        if (m_running || m_thread->get_id() == std::this_thread::get_id()) return;
        // A worker that ended on an error has left its thread to be joined.
        if (m_thread->joinable()) m_thread->join();
        m_thread.reset();
    }
    m_running = true;
    try {
        m_thread = std::make_unique<std::thread>(&CEdfPro::sthreadProcess, this);
    } catch (...) {
        m_running = false;
        throw;
    }
}

void CEdfPro::stopProcess() {
    m_running = false;
    m_wake.notify_all();
    if (!m_thread) return;
    // Asked from a callback: the worker ends when the callback returns.
    if (m_thread->get_id() == std::this_thread::get_id()) return;
    if (m_thread->joinable()) m_thread->join();
    m_thread.reset();
}

void CEdfPro::pushBack(void* data, int width, int height, int depth, int stride) {
    (void)depth;
    if (!m_running) return;
    // Converted and copied before the lock: the producer never waits for a fusion.
    cv::Mat frame = infmtmat(m_format, data, width, height, stride, true).clone();
    if (frame.empty()) return;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        if (m_frames.size() >= kQueueLimit) {
            m_frames.pop_front();
            ++m_dropped;
        }
        m_frames.push_back(std::move(frame));
    }
    m_wake.notify_one();
}

void CEdfPro::readData(void* dst, int len) {
    if (dst == nullptr || len <= 0) return;
    std::lock_guard<std::mutex> lock(m_resultMutex);
    // A longer len than a row never reads past the row (nor the result).
    const size_t rowBytes = static_cast<size_t>(m_result.cols) * m_result.elemSize();
    const size_t count = std::min(static_cast<size_t>(len), rowBytes);
    auto* out = static_cast<unsigned char*>(dst);
    for (int r = 0; r < m_result.rows; ++r) {
        std::memcpy(out + static_cast<size_t>(r) * static_cast<size_t>(len), m_result.ptr(r),
                    count);
    }
}

size_t CEdfPro::queuedFrames() {
    std::lock_guard<std::mutex> lock(m_queueMutex);
    return m_frames.size();
}

void CEdfPro::processBuffer(const cv::Mat& frame) {
    if (m_running) throw std::logic_error("CEdfPro::processBuffer: the worker is running");
    if (frame.empty()) return;
    // The step balances and resamples its frame in place: not the caller's.
    cv::Mat own = frame.clone();
    doEdfCallBack(own);
}

void CEdfPro::sthreadProcess(CEdfPro* self) {
    self->threadProcess();
}

void CEdfPro::threadProcess() {
    while (m_running) {
        cv::Mat frame;
        if (takeFrame(frame)) processGuarded(frame);
    }
}

bool CEdfPro::takeFrame(cv::Mat& frame) {
    std::unique_lock<std::mutex> lock(m_queueMutex);
    m_wake.wait_for(lock, kIdleWait, [this] { return !m_frames.empty() || !m_running; });
    if (!m_running || m_frames.empty()) return false;
    frame = std::move(m_frames.front());
    m_frames.pop_front();
    return true;
}

void CEdfPro::processGuarded(cv::Mat& frame) {
    eFylmoraEdfEvent failure = EdfEventError;
    try {
        doEdfCallBack(frame);
        return;
    } catch (const cv::Exception& e) {
        if (e.code == cv::Error::StsNoMem) failure = EdfEventNoMemory;
    } catch (const std::bad_alloc&) {
        failure = EdfEventNoMemory;
    } catch (...) {
    }
    // The series ends for good; queued frames are released with the engine.
    m_running = false;
    doEventCallBack(failure);
}

void CEdfPro::doEdfCallBack(cv::Mat& frame) {
    if (frame.empty()) return;
    if (m_result.empty()) {
        // The first frame of the series is its first result.
        m_driver->init(frame);
        storeResult(frame);
    } else {
        cv::Mat fused;
        m_driver->process(frame, fused);
        storeResult(fused);
    }
    ++m_processed;
    // Only this thread replaces the result, so its header is read unlocked.
    m_resultCallBack(m_userData, 0, m_result.data, static_cast<int>(m_result.step), m_result.cols,
                     m_result.rows, m_result.type());
}

void CEdfPro::storeResult(const cv::Mat& image) {
    const cv::Mat laidOut = outfmtmat(m_format, image, true);
    // A copy made under the lock: readData never sees a half-written result.
    std::lock_guard<std::mutex> lock(m_resultMutex);
    laidOut.copyTo(m_result);
}

void CEdfPro::doEventCallBack(eFylmoraEdfEvent evt) {
    if (m_eventCallBack) m_eventCallBack(m_userData, evt);
}

bool CEdfPro::sceneChanged(const cv::Mat& frame) {
    // An 8 x 8 grid needs a pixel per cell.
    if (frame.cols < 8 || frame.rows < 8) return false;
    cv::Mat grey;
    if (frame.channels() > 1) {
        cv::cvtColor(frame, grey, cv::COLOR_RGB2GRAY);
    } else {
        grey = frame;
    }
    if (m_sceneRef.empty() || m_sceneRef.size() != grey.size() ||
        m_sceneRef.type() != grey.type()) {
        m_sceneRef = grey.clone();
        return true;
    }
    cv::Mat diff;
    cv::absdiff(m_sceneRef, grey, diff);
    const double mean = cv::mean(diff)[0];
    double largest = 0;
    cv::minMaxIdx(diff, nullptr, &largest);
    cv::threshold(diff, diff, (largest - mean) * 0.25 + mean + 1, 1, cv::THRESH_TOZERO);
    cv::Mat sums;
    cv::integral(diff, sums, CV_32S);
    const int h = diff.rows / 8;
    const int w = diff.cols / 8;
    const int64_t divisor = static_cast<int64_t>(diff.rows) * diff.cols / 64;
    int64_t total = 0;
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 8; ++j) {
            const int y0 = i * h, y1 = (i + 1) * h, x0 = j * w, x1 = (j + 1) * w;
            const int64_t sum = static_cast<int64_t>(sums.at<int>(y1, x1)) - sums.at<int>(y0, x1) -
                                sums.at<int>(y1, x0) + sums.at<int>(y0, x0);
            total += sum / divisor;
            if (total > 2) {
                m_sceneRef = grey.clone();
                return true;
            }
        }
    }
    return false;
}

}  // namespace fylmora
