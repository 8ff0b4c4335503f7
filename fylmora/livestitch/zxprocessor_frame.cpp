// Processing one frame on the worker: the start frame, registration and its
// report, keyframes and their tie to the earlier ones, the motion so far, the
// end of a lost state or an armed repair; and the report itself (canvas
// position, sharpness test, growth, hand-off, callback).
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdlib>
#include <new>
#include <stdexcept>

#include "fylmora/common/shift_scale_align.h"
#include "fylmora/livestitch/zxprocessor.h"

namespace fylmora {

namespace {

// A confident frame this far from its reference (share of the frame) may
// become the next reference, when it is sharp enough in the overlap.
constexpr double kKeyframeShare = 0.3;
constexpr double kKeyframeSharpnessShare = 0.75;
constexpr double kKeyframeSharpness = 0.1;
constexpr int kKeyframeReduction = 4;

// A new reference is also measured against up to kTiedKeyframes earlier ones
// it overlaps by kTieOverlap of the frame; a measurement counts when it
// settles, correlates by kTieCorrelation and agrees with the chain of
// references within kTieAgreement pixels.
constexpr double kTieOverlap = 0.4;
constexpr size_t kTiedKeyframes = 3;
constexpr int kTieInset = 8;
constexpr double kTieCorrelation = 0.9;
constexpr double kTieAgreement = 2.0;

// The motion so far predicts no further than this many frames on.
constexpr uint64_t kPredictedFrames = 8;

// The sharpness test of a confident frame against its reference.
constexpr double kSharpShare = 0.95;
constexpr double kSharpShareFar = 0.9;  // for frames over 80 % of a frame away
constexpr double kFarShare = 0.8;

int rounded(double v) {
    return static_cast<int>(std::round(v));
}

// The overlap of the reference and a frame `shift` (whole pixels) from it, as
// seen by each: the reference part and the frame part. Empty when they do not
// overlap. `limit` caps the size.
struct Overlap {
    cv::Rect reference;
    cv::Rect frame;
};

Overlap overlapOf(cv::Point shift, bool rightward, bool downward, cv::Size frame, cv::Size limit) {
    const int w = std::min(frame.width - std::abs(shift.x), limit.width);
    const int h = std::min(frame.height - std::abs(shift.y), limit.height);
    if (w < 1 || h < 1) return {};
    return {cv::Rect(std::max(shift.x, 0), std::max(shift.y, 0), w, h),
            cv::Rect(rightward ? 0 : std::abs(shift.x), downward ? 0 : std::abs(shift.y), w, h)};
}

}  // namespace

void CZxProcessor::processBuffer(const cv::Mat& frame, uint64_t sequence) {
    applyRequests();
    if (frame.size() != m_frameSize) {
        throw std::invalid_argument("CZxProcessor: a frame of another size than the engine's");
    }
    m_observation = FylmoraFrameObservation();
    m_observation.sequence = sequence;
    m_observation.sharpness = m_sharpness;

    cv::Mat grey;
    if (frame.channels() == 3) {
        cv::cvtColor(frame, grey, cv::COLOR_RGB2GRAY);
    } else {
        grey = frame.clone();
    }
    grey.convertTo(grey, CV_32F);

    // No grey reference yet: a repair reference that came before any frame
    // holds only colour and cannot be registered against.
    if (m_refGray.empty() || m_restartPending) {
        startFrame(frame, grey, sequence);
        return;
    }

    const int m0 = m_mode;
    if (m0 == 5) {
        doStitchCallBack(frame, m_curPos, StitchQualityGood, m_sharpness);
    } else if (m0 == 3 && !m_repairArmed) {
        doStitchCallBack(frame, m_curPos, StitchQualityLost, m_sharpness);
    }

    m_observation.referenceSequence = m_refSequence;
    m_observation.referencePosition = m_refPos;
    double dx = 0, dy = 0;
    eFylmoraStitchQuality q = doRegister(grey, m_refGray, dx, dy);
    if (q == StitchQualityGood || q == StitchQualityWeak) noteAccepted(sequence);
    m_observation.offset = cv::Point2d(dx, dy);
    m_observation.position = m_curPos;
    if (m_far) q = StitchQualityLost;
    doStitchCallBack(frame, m_curPos, q, m_sharpness);

    if (q == StitchQualityGood) {
        if (keyframeTest(frame, dx, dy)) {
            tieToKeyframes(grey);
            // grey was made for this frame alone
            adoptReference(frame, grey, sequence, m_curPos);
            m_refSharpness = m_sharpness;
            m_refPos = m_curPos;
            m_observation.keyframe = true;
        }
        int lost = 2;
        if (m0 == 2 && m_mode.compare_exchange_strong(lost, 1)) {
            doEventCallBack(StitchEventFound);
            return;
        }
    }
    if (m_mode == 3 && m_repairArmed.exchange(false)) {
        int repair = 3;
        if (q == StitchQualityGood && m_mode.compare_exchange_strong(repair, 1)) {
            doEventCallBack(StitchEventRepairOff);
        } else {
            doEventCallBack(StitchEventRepairFailed);
        }
    }
}

void CZxProcessor::adoptReference(const cv::Mat& frame, const cv::Mat& grey, uint64_t sequence,
                                  cv::Point2d position) {
    m_refFrame = frame;
    m_refGray = grey;
    m_refSequence = sequence;
    m_lattice = std::make_unique<LatticeResolver>(grey);
    m_keyframes.add(grey, position, sequence);
}

void CZxProcessor::tieToKeyframes(const cv::Mat& grey) {
    const cv::Size frame = grey.size();
    const std::vector<const KeyframeMap::Keyframe*> earlier =
        m_keyframes.overlapping(m_curPos, frame, kTieOverlap, m_refSequence, kTiedKeyframes);
    cv::Point2d sum = m_curPos;
    int tied = 0;
    for (const KeyframeMap::Keyframe* k : earlier) {
        // Compared where both frames show the same place, at most a region's size.
        const cv::Point2d d = m_curPos - k->position;
        const cv::Rect overlap =
            cv::Rect(static_cast<int>(std::ceil(std::max(0.0, -d.x))) + kTieInset,
                     static_cast<int>(std::ceil(std::max(0.0, -d.y))) + kTieInset,
                     frame.width - static_cast<int>(std::ceil(std::abs(d.x))) - 2 * kTieInset,
                     frame.height - static_cast<int>(std::ceil(std::abs(d.y))) - 2 * kTieInset);
        if (overlap.width <= 0 || overlap.height <= 0) continue;
        const cv::Size side(std::min(overlap.width, m_roiSize.width),
                            std::min(overlap.height, m_roiSize.height));
        const cv::Rect area(overlap.x + (overlap.width - side.width) / 2,
                            overlap.y + (overlap.height - side.height) / 2, side.width,
                            side.height);
        const ShiftScaleAligner aligner(grey, area, cv::Point2d(0, 0), false);
        const AlignOutcome measured = aligner.refine(k->grey, ShiftScale{d, 1.0});
        if (!measured.converged || measured.correlation < kTieCorrelation ||
            cv::norm(measured.mapping.shift - d) > kTieAgreement) {
            continue;
        }
        sum += k->position + measured.mapping.shift;
        ++tied;
    }
    m_curPos = sum / (tied + 1);
    m_observation.tiedKeyframes = tied;
}

void CZxProcessor::noteAccepted(uint64_t sequence) {
    if (m_lastAccepted && sequence > m_lastAccepted->second) {
        m_motion = (m_curPos - m_lastAccepted->first) /
                   static_cast<double>(sequence - m_lastAccepted->second);
    }
    m_lastAccepted = std::make_pair(m_curPos, sequence);
}

std::optional<cv::Point2d> CZxProcessor::predictedOffset(uint64_t sequence) const {
    if (!m_motion || !m_lastAccepted || sequence <= m_lastAccepted->second ||
        sequence - m_lastAccepted->second > kPredictedFrames) {
        return std::nullopt;
    }
    const double frames = static_cast<double>(sequence - m_lastAccepted->second);
    return m_lastAccepted->first + *m_motion * frames - m_refPos;
}

void CZxProcessor::startFrame(const cv::Mat& frame, const cv::Mat& grey, uint64_t sequence) {
    // A start frame begins the map anew: a restart's position is the user's.
    m_keyframes.clear();
    adoptReference(frame, grey, sequence, m_refPos);
    m_lastAccepted = std::make_pair(m_refPos, sequence);
    m_motion.reset();
    // A frame below the region size leaves this square: the matrix library
    // raises, and the worker ends with event 1.
    const cv::Rect centre((frame.cols - m_roiSize.width) / 2, (frame.rows - m_roiSize.height) / 2,
                          m_roiSize.width, m_roiSize.height);
    m_refSharpness = calFV(frame(centre));
    m_observation.startFrame = true;
    m_observation.referenceSequence = sequence;
    m_observation.position = m_refPos;
    m_observation.referencePosition = m_refPos;
    m_observation.score = 1;
    m_observation.sharpness = m_refSharpness;
    doStitchCallBack(frame, m_refPos, StitchQualityGood, m_refSharpness);
    m_restartPending = false;
}

bool CZxProcessor::keyframeTest(const cv::Mat& frame, double dx, double dy) {
    const cv::Point shift(static_cast<int>(std::trunc(dx)), static_cast<int>(std::trunc(dy)));
    if (std::abs(shift.x) <= kKeyframeShare * frame.cols &&
        std::abs(shift.y) <= kKeyframeShare * frame.rows) {
        return false;
    }
    const Overlap overlap = overlapOf(shift, dx > 0, dy > 0, frame.size(), frame.size());
    const cv::Size reduced(overlap.frame.width / kKeyframeReduction,
                           overlap.frame.height / kKeyframeReduction);
    if (reduced.empty()) return false;  // (next to) no overlap: nothing to compare
    cv::Mat referencePart, framePart;
    cv::resize(m_refFrame(overlap.reference), referencePart, reduced, 0, 0, cv::INTER_LINEAR);
    cv::resize(frame(overlap.frame), framePart, reduced, 0, 0, cv::INTER_LINEAR);
    return calFV(framePart) > kKeyframeSharpnessShare * calFV(referencePart) &&
           m_sharpness > kKeyframeSharpness;
}

void CZxProcessor::doStitchCallBack(const cv::Mat& frame, cv::Point2d viewPos,
                                    eFylmoraStitchQuality quality, double sharpness) {
    if (frame.empty()) return;
    int x = rounded(viewPos.x);
    int y = rounded(viewPos.y);
    bool far = false;
    bool outside = false;
    const bool valid = m_blend->offsetToView(x, y, far, outside);
    m_far = far;

    bool sharpEnough = true;
    if (quality == StitchQualityGood && valid) {
        const std::optional<bool> verdict = sharpnessTest(frame, x, y);
        if (verdict) {
            sharpEnough = *verdict;
            m_blend->setSharp(sharpEnough);
        }
    }

    bool handedOff = false;
    // The canvas places the frame where registration found it, below a pixel.
    const cv::Point2d fraction = viewPos - cv::Point2d(rounded(viewPos.x), rounded(viewPos.y));
    if (!m_firstPushed) {
        m_firstPushed = true;
        handedOff = m_blend->pushFrameToBlend(frame, x, y, fraction);
        m_okCount = 0;
        m_refFrame = frame.clone();
        m_refSharpness = m_sharpness;
        m_refPos = m_curPos;
    } else if (!m_far) {
        if (outside) growCanvas(x, y);
        if (quality == StitchQualityGood && valid && sharpEnough) {
            handedOff = m_blend->pushFrameToBlend(frame, x, y, fraction);
        }
    }
    if (handedOff) {
        ++m_handedOff;
        m_observation.handedOff = true;
    }
    m_observation.quality = quality;

    const CZxBlend::CanvasLayout canvas = m_blend->canvasLayout();
    // Taken before the call, so a blend finished during it is not lost.
    const int updated = m_updated.exchange(0);
    const int sizeChanged = m_sizeChanged.exchange(0);
    m_stitchCallBack(m_userData, const_cast<unsigned char*>(canvas.data),
                     static_cast<int>(canvas.step), canvas.width, canvas.height, frame.cols,
                     frame.rows, frame.type(), x, y, quality, static_cast<float>(sharpness),
                     updated, sizeChanged);
}

std::optional<bool> CZxProcessor::sharpnessTest(const cv::Mat& frame, int canvasX, int canvasY) {
    int vx = canvasX;
    int vy = canvasY;
    m_blend->offsetFromView(vx, vy);
    const cv::Point shift(static_cast<int>(std::trunc(vx - m_refPos.x)),
                          static_cast<int>(std::trunc(vy - m_refPos.y)));
    const Overlap overlap = overlapOf(shift, shift.x > 0, shift.y > 0, frame.size(), m_roiSize);
    // No overlap with the reference (a restart position far from it): the
    // test cannot be made and counts as not run.
    if (overlap.frame.empty() || m_refFrame.size() != frame.size()) return std::nullopt;
    const double current = calFV(frame(overlap.frame));
    const double reference = calFV(m_refFrame(overlap.reference));
    if (current > kSharpShare * reference) return true;
    if (std::abs(shift.x) > kFarShare * frame.cols || std::abs(shift.y) > kFarShare * frame.rows) {
        return current > kSharpShareFar * reference;
    }
    return false;
}

void CZxProcessor::growCanvas(int& x, int& y) {
    doEventCallBack(StitchEventExpanding);
    m_sizeChanged = 1;
    eFylmoraStitchEvent outcome = StitchEventExpanded;
    try {
        m_blend->expandImg(x, y);
    } catch (const cv::Exception& e) {
        outcome = e.code == cv::Error::StsNoMem ? StitchEventNoMemory : StitchEventExpandFailed;
    } catch (const std::bad_alloc&) {
        outcome = StitchEventNoMemory;
    } catch (const std::exception&) {
        outcome = StitchEventExpandFailed;
    }
    doEventCallBack(outcome);
}

}  // namespace fylmora
