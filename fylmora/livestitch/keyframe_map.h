#pragma once
// The reference frames of a stitching run with their positions, so that a
// new reference is placed against every earlier one it overlaps, not only
// against the last: along a path that comes back over itself (a return, the
// next row of a raster) positions are tied to what was placed there before
// instead of adding up the small error of every reference step.
#include <opencv2/core.hpp>

#include <cstdint>
#include <deque>
#include <vector>

namespace fylmora {

class KeyframeMap {
  public:
    struct Keyframe {
        cv::Mat grey;          // CV_8U
        cv::Point2d position;  // view position
        uint64_t sequence = 0;
    };

    // Keyframes are kept while their grey images take no more than
    // `budgetBytes`, the oldest dropped first.
    explicit KeyframeMap(size_t budgetBytes = 64u << 20) : m_budget(budgetBytes) {}

    // Keeps an 8-bit copy of a grey image.
    void add(const cv::Mat& grey, cv::Point2d position, uint64_t sequence);
    void clear() {
        m_keyframes.clear();
        m_bytes = 0;
    }
    size_t size() const { return m_keyframes.size(); }

    // The keyframes other than `except` that a frame of `frame` size at
    // `position` overlaps by at least `share` of its area, largest overlap
    // first, at most `count` of them.
    std::vector<const Keyframe*> overlapping(cv::Point2d position, cv::Size frame, double share,
                                             uint64_t except, size_t count) const;

  private:
    size_t m_budget;
    size_t m_bytes = 0;
    std::deque<Keyframe> m_keyframes;
};

}  // namespace fylmora
