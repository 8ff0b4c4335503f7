/*
 * Fuses a series of colour frames by keeping one running Laplacian pyramid per channel and
 * rebuilding an image from it after every frame. init fills the pyramids from the first frame and
 * must come before doFuse, which picks one of two rules: the larger coefficient wins, or both are
 * mixed by weights. Either way the frame is split, each channel is merged into its own pyramid on
 * its own thread, and the three rebuilt channels are joined again. m_frames counts the frames
 * merged so far.
 */
#include "fylmora/liveedf/edffuser/pyrfuser.h"

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <functional>
#include <stdexcept>

namespace fylmora {

namespace {

// 1/255 in single precision: byte values to the pyramid's scale.
constexpr float kByteToUnit = 1.0f / 255.0f;
// The smallest normal float: keeps the weight's quotient finite.
constexpr float kTiny = 1.1754943508222875e-38f;

}  // namespace

CPyrFuser::CPyrFuser(int method) : m_method(method) {
    if (method != EdfMethodPyramidMax && method != EdfMethodPyramidWeighted) {
        throw std::invalid_argument("CPyrFuser: the method must be 0 or 1");
    }
}

CPyrFuser::~CPyrFuser() = default;

// Appends kLevels - 1 band-pass levels, finest first, and then the low-pass remainder. Nothing is
// cleared here, so `pyr` must come in empty.
void CPyrFuser::buildPyr(const cv::Mat& img, Pyramid& pyr) {
    CV_Assert(img.depth() == CV_8U && img.channels() == 1);
    cv::Mat cur;
    img.convertTo(cur, CV_32F, static_cast<double>(kByteToUnit));
    for (int i = 0; i < kLevels - 1; ++i) {
        cv::Mat down, up;
        cv::pyrDown(cur, down, cv::Size(), cv::BORDER_REFLECT_101);
        // The target size is given because halving rounds up: a width of 5 goes down to 3, and
        // doubling would by default give 6, which could not be subtracted.
        cv::pyrUp(down, up, cur.size(), cv::BORDER_REFLECT_101);
        pyr.push_back(cur - up);
        cur = down;
    }
    pyr.push_back(cur);
}

// Undoes buildPyr from the coarsest level up: enlarge, add the band, repeat.
void CPyrFuser::fusePyr(const Pyramid& pyr, cv::Mat& out) {
    CV_Assert(!pyr.empty());
    // Cloned because the assignment in the loop may reuse cur's buffer when two levels have equal
    // size (1 x 1, say), which would overwrite the running low-pass level.
    cv::Mat cur = pyr.back().clone();
    for (int i = static_cast<int>(pyr.size()) - 2; i >= 0; --i) {
        cv::Mat up;
        cv::pyrUp(cur, up, pyr[i].size(), cv::BORDER_REFLECT_101);
        cur = pyr[i] + up;
    }
    // Rounds and saturates: merged coefficients can leave the range 0 to 1, and 1.2 becomes 255.
    cur.convertTo(out, CV_8U, 255.0);
}

void CPyrFuser::init(const cv::Mat& first) {
    requireColourFrame(first, "CPyrFuser::init");
    for (Pyramid& p : m_pyramids) p.clear();
    std::vector<cv::Mat> channels;
    cv::split(first, channels);
    for (int c = 0; c < 3; ++c) buildPyr(channels[c], m_pyramids[c]);
    // The first frame already counts as one in the low-pass mean of threadFuse2.
    m_frames = 1;
}

void CPyrFuser::requireStarted(const cv::Mat& in) const {
    if (m_pyramids[0].empty()) {
        throw std::invalid_argument("CPyrFuser::doFuse: init has not started a series");
    }
    // Level 0 has the full frame size, so it serves as the record of the series' size.
    requireSeriesFrame(in, m_pyramids[0][0].size(), "CPyrFuser::doFuse");
}

void CPyrFuser::doFuse(const cv::Mat& in, cv::Mat& out) {
    requireStarted(in);
    // The constructor admits two methods only, so the other branch is the weighted one.
    if (m_method == EdfMethodPyramidMax) {
        fuse2(in, out);
    } else {
        fuse1(in, out);
    }
}

template <typename Block>
void CPyrFuser::runChannels(Block (&blocks)[3], int channels, void (*body)(Block*)) {
    std::function<void()> tasks[3];
    for (int c = 0; c < channels; ++c) {
        // The blocks outlive the frame; an error left from an earlier one would be raised again
        // below.
        blocks[c].error = nullptr;
        tasks[c] = [body, block = &blocks[c]] { body(block); };
    }
    m_channels.run(tasks, channels);
    for (int c = 0; c < channels; ++c) {
        if (blocks[c].error) std::rethrow_exception(blocks[c].error);
    }
}

void CPyrFuser::fuse2(const cv::Mat& in, cv::Mat& out) {
    CV_Assert(in.type() == CV_8UC3);
    std::vector<cv::Mat> sources;
    cv::split(in, sources);
    const int channels = static_cast<int>(sources.size());
    for (int c = 0; c < channels; ++c) {
        m_params2[c].source = sources[c];
        m_params2[c].output.release();
        // Each task writes to its own channel's pyramid alone, so the merging needs no lock.
        m_params2[c].running = &m_pyramids[c];
        m_params2[c].frames = m_frames;
    }
    runChannels(m_params2, channels, &CPyrFuser::sthreadFuse2);
    std::vector<cv::Mat> outputs;
    for (int c = 0; c < channels; ++c) {
        outputs.push_back(m_params2[c].output);
        m_params2[c].source.release();
        m_params2[c].output.release();
    }
    cv::merge(outputs, out);
    // Advanced after the round, so all channels use the same count.
    ++m_frames;
}

void CPyrFuser::fuse1(const cv::Mat& in, cv::Mat& out) {
    CV_Assert(in.type() == CV_8UC3);
    std::vector<cv::Mat> sources;
    cv::split(in, sources);
    const int channels = static_cast<int>(sources.size());
    Pyramid w1, w2;
    // Computed before the threads start, as it reads all three running pyramids, which they then
    // change. The tasks share both weight pyramids and only read them.
    genWeightMat(sources, w1, w2);
    for (int c = 0; c < channels; ++c) {
        m_params1[c].source = sources[c];
        m_params1[c].output.release();
        m_params1[c].frameWeights = &w1;
        m_params1[c].runningWeights = &w2;
        m_params1[c].running = &m_pyramids[c];
    }
    runChannels(m_params1, channels, &CPyrFuser::sthreadFuse1);
    std::vector<cv::Mat> outputs;
    for (int c = 0; c < channels; ++c) {
        outputs.push_back(m_params1[c].output);
        m_params1[c].source.release();
        m_params1[c].output.release();
        // The weights are locals of this call; no pointer to them is kept beyond it.
        m_params1[c].frameWeights = m_params1[c].runningWeights = nullptr;
    }
    cv::merge(outputs, out);
    ++m_frames;
}

// w1 is the pyramid of the frame's grey mean; w2 holds, per level, the mean magnitude of the three
// running coefficients. Magnitudes are taken before averaging so that opposite signs do not
// cancel: 0.3, -0.3 and 0 give 0.2, not 0.
void CPyrFuser::genWeightMat(const std::vector<cv::Mat>& channels, Pyramid& w1, Pyramid& w2) const {
    CV_Assert(channels.size() >= 3);
    const double n = static_cast<double>(channels.size());
    // An 8-bit matrix expression, rounded and saturated as OpenCV evaluates it.
    const cv::Mat grey = channels[0] / n + channels[1] / n + channels[2] / n;
    buildPyr(grey, w1);
    const auto nf = static_cast<float>(n);
    for (size_t k = 0; k < m_pyramids[0].size(); ++k) {
        const cv::Mat& r0 = m_pyramids[0][k];
        const cv::Mat& r1 = m_pyramids[1][k];
        const cv::Mat& r2 = m_pyramids[2][k];
        cv::Mat mean(r0.size(), CV_32F);
        for (int y = 0; y < r0.rows; ++y) {
            const auto* a = r0.ptr<float>(y);
            const auto* b = r1.ptr<float>(y);
            const auto* c = r2.ptr<float>(y);
            auto* m = mean.ptr<float>(y);
            for (int x = 0; x < r0.cols; ++x) {
                m[x] = std::fabs(a[x]) / nf + std::fabs(b[x]) / nf + std::fabs(c[x]) / nf;
            }
        }
        w2.push_back(mean);
    }
}

void CPyrFuser::threadFuse2(Params2& block) {
    Pyramid frame;
    buildPyr(block.source, frame);
    Pyramid& running = *block.running;
    CV_Assert(running.size() == frame.size());
    // Band-pass levels: the coefficient of strictly larger magnitude wins.
    for (int k = 0; k < kLevels - 1; ++k) {
        const cv::Mat& l = frame[k];
        cv::Mat& r = running[k];
        CV_Assert(l.size() == r.size());
        for (int y = 0; y < l.rows; ++y) {
            const auto* lp = l.ptr<float>(y);
            auto* rp = r.ptr<float>(y);
            for (int x = 0; x < l.cols; ++x) {
                // Signs are kept: -0.4 replaces 0.3. On a tie the earlier frame's value stays.
                if (std::fabs(lp[x]) > std::fabs(rp[x])) rp[x] = lp[x];
            }
        }
    }
    // The low-pass level is the frames' brightness: their running mean, so
    // the result does not creep toward the brightest frame.
    const cv::Mat& l = frame[kLevels - 1];
    cv::Mat& r = running[kLevels - 1];
    CV_Assert(l.size() == r.size());
    // With 0.4 after one frame, a second of 0.6 has share 1/2 and gives 0.5; a third of 0.8 has
    // share 1/3 and gives 0.6, the mean of all three.
    const float share = 1.0f / static_cast<float>(block.frames + 1);
    for (int y = 0; y < l.rows; ++y) {
        const auto* lp = l.ptr<float>(y);
        auto* rp = r.ptr<float>(y);
        for (int x = 0; x < l.cols; ++x) rp[x] += (lp[x] - rp[x]) * share;
    }
    fusePyr(running, block.output);
}

void CPyrFuser::threadFuse1(Params1& block) {
    Pyramid frame;
    buildPyr(block.source, frame);
    Pyramid& running = *block.running;
    const Pyramid& w1 = *block.frameWeights;
    const Pyramid& w2 = *block.runningWeights;
    CV_Assert(running.size() == frame.size() && w1.size() == frame.size() &&
              w2.size() == frame.size());
    // Unlike threadFuse2, the low-pass level is mixed by the same weights as the bands.
    for (int k = 0; k < kLevels; ++k) {
        const cv::Mat& l = frame[k];
        cv::Mat& r = running[k];
        CV_Assert(l.size() == r.size() && w1[k].size() == l.size() && w2[k].size() == l.size());
        for (int y = 0; y < l.rows; ++y) {
            const auto* lp = l.ptr<float>(y);
            const auto* ap = w1[k].ptr<float>(y);
            const auto* bp = w2[k].ptr<float>(y);
            auto* rp = r.ptr<float>(y);
            for (int x = 0; x < l.cols; ++x) {
                const float a = std::fabs(ap[x]);
                // The frame's part of the total weight, from 0 to 1: a = 0.3 against 0.1 gives
                // 0.75, so 0.8 over a running 0.4 becomes 0.7. Where both weights are 0, m is 0
                // and the running value stays.
                const float m = a * (1.0f / (a + std::fabs(bp[x]) + kTiny));
                rp[x] = lp[x] * m + rp[x] * (1.0f - m);
            }
        }
    }
    fusePyr(running, block.output);
}

// Keeps the error in the block, from which runChannels raises it on the calling thread.
void CPyrFuser::sthreadFuse1(Params1* block) {
    try {
        threadFuse1(*block);
    } catch (...) {
        block->error = std::current_exception();
    }
}

void CPyrFuser::sthreadFuse2(Params2* block) {
    try {
        threadFuse2(*block);
    } catch (...) {
        block->error = std::current_exception();
    }
}

}  // namespace fylmora
