/*
 * Stores 8-bit copies of placed frames in a queue with a byte budget, and answers which of them a
 * frame at a given position would overlap. Adding evicts from the old end; a lookup returns
 * pointers into the queue, so a result must be used before a later add or clear drops the entry
 * behind it.
 */
#include "fylmora/livestitch/keyframe_map.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace fylmora {

void KeyframeMap::add(const cv::Mat& grey, cv::Point2d position, uint64_t sequence) {
    const size_t bytes = grey.total();
    // Checked before evicting, so an image too large for the whole budget does not empty the map
    // for nothing.
    if (bytes > m_budget) return;
    while (!m_keyframes.empty() && m_bytes + bytes > m_budget) {
        m_bytes -= m_keyframes.front().grey.total();
        m_keyframes.pop_front();
    }
    cv::Mat kept;
    grey.convertTo(kept, CV_8U);
    m_keyframes.push_back(Keyframe{kept, position, sequence});
    m_bytes += bytes;
}

std::vector<const KeyframeMap::Keyframe*> KeyframeMap::overlapping(cv::Point2d position,
                                                                   cv::Size frame, double share,
                                                                   uint64_t except,
                                                                   size_t count) const {
    std::vector<std::pair<double, const Keyframe*>> found;
    const double area = static_cast<double>(frame.area());
    for (const Keyframe& k : m_keyframes) {
        if (k.sequence == except) continue;
        // Equal-sized frames are assumed: 100 wide and 30 apart leaves 70 shared columns; zero or
        // less means they are disjoint.
        const double w = frame.width - std::abs(position.x - k.position.x);
        const double h = frame.height - std::abs(position.y - k.position.y);
        if (w <= 0 || h <= 0 || w * h < share * area) continue;
        found.emplace_back(w * h, &k);
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<const Keyframe*> out;
    for (size_t i = 0; i < found.size() && i < count; ++i) out.push_back(found[i].second);
    return out;
}

}  // namespace fylmora
