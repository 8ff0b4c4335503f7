/*
 * Wraps an engine and passes calls straight to its internal steps. The probe keeps no results of
 * its own: setters write the engine's members, a step runs on them, and the getters read back what
 * it left there. State therefore carries over from one call to the next, except where a method
 * resets it first. Put the state a step reads in place before calling it, and read its outcome
 * before another step overwrites it.
 */
#pragma once
// Reaches the engine's registration steps one by one, with the state they
// read, so that each can be checked on images made for it.
#include <algorithm>
#include <utility>
#include <vector>

#include "fylmora/livestitch/zxprocessor.h"

namespace fylmora {

class ZxProcessorProbe {
  public:
    using Points = std::vector<cv::Point2f>;

    // What classification reads and changes.
    struct State {
        bool locked = true;
        int okCount = 0;
        int failCount = 0;
        int mode = 1;
        double sharpness = 0.3;
        bool precise = true;
    };

    // Only a reference is kept, so the engine must outlive the probe, and two probes on one engine
    // see the same state.
    explicit ZxProcessorProbe(CZxProcessor& engine) : m_e(engine) {}

    void setState(const State& s) {
        m_e.m_locked = s.locked;
        m_e.m_okCount = s.okCount;
        m_e.m_failCount = s.failCount;
        m_e.m_mode = s.mode;
        m_e.m_sharpness = s.sharpness;
        m_e.m_precise = s.precise;
    }
    // The values are listed in the order in which State declares its fields. Three of them are
    // neighbouring ints, so a changed order there would still compile and swap them silently.
    State state() const {
        return {m_e.m_locked, m_e.m_okCount,   m_e.m_failCount,
                m_e.m_mode,   m_e.m_sharpness, m_e.m_precise};
    }
    void setPositions(cv::Point2d reference, cv::Point2d current) {
        m_e.m_refPos = reference;
        m_e.m_curPos = current;
    }
    cv::Point2d currentPosition() const { return m_e.m_curPos; }

    // Call setState() first and state() afterwards to see how the verdict changed the lock and the
    // counters.
    eFylmoraStitchQuality classify(double s, double s2, double dx, double dy, cv::Size frame) {
        return m_e.classify(s, s2, dx, dy, frame);
    }
    double estimateOffset(const cv::Mat& current, const cv::Mat& reference, double& dx, double& dy,
                          double& second) {
        return m_e.estimateOffset(current, reference, dx, dy, second);
    }
    // The fine stages for a coarse offset, with the primary region placed and
    // its template window where the coarse stage would put it.
    double fineOffset(const cv::Mat& current, const cv::Mat& reference, cv::Point region,
                      cv::Point2d coarse, double& dx, double& dy, double& second) {
        const int k = m_e.m_tplSize.width;
        // The scaled offset is rounded to whole pixels, and the template's width serves as the
        // margin on both axes. With a scale of 0.5 and a width of 32, region (100, 80) and coarse
        // offset (40, -20) give (100 + 20 - 32, 80 - 10 - 32) = (88, 38).
        const cv::Point window = region + cv::Point(coarse * m_e.m_scale) - cv::Point(k, k);
        m_e.m_roiPt = region;
        // Keeps the search window inside the current image. std::clamp needs its lower bound not
        // to exceed the upper, so the image must be at least one pixel larger than the window each
        // way.
        m_e.m_searchPt =
            cv::Point(std::clamp(window.x, 0, current.cols - m_e.m_searchSize.width - 1),
                      std::clamp(window.y, 0, current.rows - m_e.m_searchSize.height - 1));
        m_e.m_roiPt2 = cv::Point(0, 0);
        // Starts from an empty observation, so that featuresDecided() speaks of this call and not
        // of an earlier one.
        m_e.m_observation = FylmoraFrameObservation();
        return m_e.fineOffset(current, reference, coarse.x, coarse.y, dx, dy, second);
    }
    bool featuresDecided() const { return m_e.m_observation.featureOffset; }
    double matchEval(const cv::Mat& a, const cv::Mat& b, int dx, int dy) const {
        return m_e.matchEval(a, b, dx, dy);
    }
    cv::Mat reduce(const cv::Mat& image) const { return m_e.reduce(image); }
    int calThreshold(const cv::Mat& image8) const { return m_e.calThreshold(image8); }
    cv::Point2f featureAlign(const cv::Mat& a, const cv::Mat& b) { return m_e.featureAlign(a, b); }
    cv::Point2f consensus(const Points& fa, const Points& fb, const Points& a, const Points& b,
                          int n, double r) {
        return m_e.chGoodPoint(fa, fb, a, b, n, r);
    }
    // Region and window are used as given, without the clamping of fineOffset(), so the caller has
    // to choose places that fit the images.
    std::pair<double, double> templateMatch(const cv::Mat& current, const cv::Mat& reference,
                                            cv::Point region, cv::Point window, double& dx,
                                            double& dy, bool& precise) {
        m_e.m_roiPt = region;
        m_e.m_searchPt = window;
        return m_e.templateMatch(current, reference, dx, dy, precise);
    }
    // The response is taken by non-const reference: pass a copy if its values are needed
    // afterwards.
    static cv::Point2d weightedCentroid(cv::Mat& response, cv::Point peak, cv::Size window,
                                        double& value) {
        return CZxProcessor::weightedCentroid(response, peak, window, value);
    }
    static float failed() { return CZxProcessor::kFailedOffset; }
    // A new reference tied to the keyframe map from a chained position; the
    // position it ends at.
    void addKeyframe(const cv::Mat& grey, cv::Point2d at, uint64_t sequence) {
        m_e.m_keyframes.add(grey, at, sequence);
    }
    void setReferenceSequence(uint64_t sequence) { m_e.m_refSequence = sequence; }
    // Overwrites the current position and clears the observation, but leaves the keyframes and the
    // reference sequence alone, so set those up first. If the tie moves nothing, `chained` itself
    // comes back.
    cv::Point2d tie(const cv::Mat& grey, cv::Point2d chained) {
        m_e.m_curPos = chained;
        m_e.m_observation = FylmoraFrameObservation();
        m_e.tieToKeyframes(grey);
        return m_e.m_curPos;
    }
    // Counts for the latest tie() only, and fineOffset() clears it too.
    int tiedKeyframes() const { return m_e.m_observation.tiedKeyframes; }
    // Reports a frame at a view position, as the worker does.
    void report(const cv::Mat& frame, cv::Point2d view, eFylmoraStitchQuality quality) {
        m_e.doStitchCallBack(frame, view, quality, 0.5);
    }

  private:
    CZxProcessor& m_e;
};

}  // namespace fylmora
