#pragma once
// Whole runs of the live stitching engine and of OpenCV's batch stitcher on
// the same synthetic frames, and what it takes to compare their panoramas
// with the specimen they were cut from.
#include <opencv2/core.hpp>

#include <string>
#include <vector>

#include "fylmora/livestitch/zxprocessor.h"
#include "fylmora/support/sequences.h"

namespace vandrel::bench {

// A panorama and the part of the specimen it should show.
struct Panorama {
    cv::Mat image;    // 8-bit RGB
    cv::Mat covered;  // 255 where the panorama holds frame content
    cv::Mat truth;    // the specimen over the same pixels
};

// The engine fed one frame at a time (deterministic), then stopped; its
// panorama is the canvas over getCropParams, as the stitching view takes it.
struct EngineRun {
    std::vector<fylmora::FylmoraFrameObservation> seen;
    bool complete = false;  // every frame was processed
    Panorama panorama;
    size_t events[32] = {};
};
EngineRun RunEngine(const fylmora::testkit::FrameSequence& s, cv::Size canvas);

// cv::Stitcher in SCANS mode on every `every`-th frame. A run whose status
// is not OK has no panorama to score and no time to compare with: it stopped
// where it gave up.
struct StitcherRun {
    int status = -1;  // cv::Stitcher::Status
    size_t frames = 0;
    double seconds = 0;
    cv::Mat panorama;
    bool ok() const;
    // "status 2 (homography estimation failed)"
    std::string statusText() const;
};
StitcherRun RunStitcher(const fylmora::testkit::FrameSequence& s, size_t every);

// The specimen under the path's frames, and a panorama laid over it: the
// stitcher's own panorama is aligned to it with ECC (affine) first.
cv::Mat TruthOf(const fylmora::testkit::FrameSequence& s);
Panorama AlignToTruth(const cv::Mat& image, const cv::Mat& truth, bool* converged);

// PSNR over the covered pixels and SSIM over the covered box; the largest
// displacement against the truth of a 256 x 256 tile wholly covered (phase
// correlation), which shows frames blended off their place.
struct PanoramaScore {
    double psnr = 0;
    double ssim = 0;
    double coveredShare = 0;  // of the truth's pixels
    double worstShift = 0;    // px
};
PanoramaScore Score(const Panorama& p);

// Writes ours, the stitcher's and the truth side by side into `folder`
// (FYLMORA_BENCH_OUTPUT), when it is set.
void WriteComparison(const std::string& name, const Panorama& ours, const Panorama& theirs);

}  // namespace vandrel::bench
