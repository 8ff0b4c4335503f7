#pragma once
// The per-frame driver of extended depth of field. It owns the fuser of the
// chosen method and a reference, the last fused image (the first frame
// until a second is fused). Every frame after the first is aligned to the
// reference in shift and scale (a coarse-to-fine search on grey pyramids,
// refined below a pixel), resampled onto it and handed to the fuser, unless
// the alignment is not confident; every frame after the series' second is
// balanced in brightness against the reference first. The fused image
// becomes the next reference. Runs on the engine's worker only.
#include <opencv2/core.hpp>

#include <cstdint>
#include <memory>

#include "fylmora/liveedf/edffuser/edffuser.h"

namespace fylmora {

// How a frame was mapped onto the reference: frame pixel p shows what the
// reference shows at ((p - (dx, dy)) - c) * s + c, c the frame's centre.
struct EdfAlignment {
    bool aligned = false;  // false: the frame was fused as it came (no reference yet)
    double dx = 0;
    double dy = 0;
    double s = 1.0;
    // The estimate was refined below a pixel; false for frames too small or
    // too flat to compare, which keep the whole-pixel estimate.
    bool refined = false;
    // How well the aligned frame matches the reference: the correlation of
    // their grey images smoothed to the coarse picture, which slices focused
    // at other depths share; a refined frame below kLeastConfidence is not
    // fused and the result stays as it was.
    double confidence = 0;
    bool fused = true;
};

class CZxProcess {
  public:
    // Fewer samples inside the reference than this share of the sampled
    // grid leave a candidate out of the search.
    static constexpr double kMinOverlap = 0.5;
    // An alignment correlating less than this gates its frame out.
    static constexpr double kLeastConfidence = 0.5;

    // `method`: one of eFylmoraEdfMethod; anything else raises
    // std::invalid_argument (there is no driver without a fuser).
    explicit CZxProcess(int method);
    ~CZxProcess();
    CZxProcess(const CZxProcess&) = delete;
    CZxProcess& operator=(const CZxProcess&) = delete;

    // Starts the fuser's series; the reference stays empty.
    void init(const cv::Mat& first);
    // Balances and aligns `in` in place (once a reference exists), fuses it
    // and writes the fused image to `out`; a frame whose alignment is not
    // confident is left out and `out` is the last fused image. A frame that
    // differs from the reference in size or type raises std::invalid_argument.
    void process(cv::Mat& in, cv::Mat& out);

    // Scales both CV_8UC3 images of one size in place to the mean of their
    // sampled brightness; sampled every hundredth of the size, at least every
    // pixel.
    void balanceBrightness(cv::Mat& in, cv::Mat& ref) const;
    // Refines (dx, dy, s), starting from the values passed in.
    void calTransParams(const cv::Mat& in, const cv::Mat& ref, int& dx, int& dy, float& s) const;
    // The mapping of `in` onto `ref`: the whole-pixel search from (0, 0, 1),
    // then refined below a pixel and to a thousandth in scale (Gauss-Newton
    // on smoothed grey images of a reduced level), with its confidence. The
    // refinement starts also from `previous` (the last fused frame's mapping;
    // none: the unmoved frame) and keeps the start that matches better.
    EdfAlignment estimateAlignment(const cv::Mat& in, const cv::Mat& ref,
                                   const EdfAlignment& previous = EdfAlignment{}) const;
    // Resampling in place onto the reference by an alignment: pixel p takes
    // the old value at (p - c) / s + c + (dx, dy), bilinear for a refined
    // alignment, by transImg for a whole-pixel one; pixels whose source lies
    // outside keep their value.
    static void resampleOnto(cv::Mat& img, const EdfAlignment& a);
    // Nearest-neighbour resampling in place: pixel (j, i) takes the old value
    // at ((j - cx - dx) * s + cx, (i - cy - dy) * s + cy); pixels whose
    // source lies outside keep their value.
    static void transImg(cv::Mat& img, int dx, int dy, float s);
    // The cost of one candidate for grey levels `a` (reference) and `b`
    // (frame) of one size: the mean squared difference over the sampled
    // points that fall inside `a`; infinity when fewer than kMinOverlap of
    // them do.
    static double calcL1Norm(const cv::Mat& a, const cv::Mat& b, int dx, int dy, float s);
    // Estimates and resamples `in` as `process` does, confident or not;
    // nothing when either is empty.
    void alignment(cv::Mat& in, const cv::Mat& ref) const;

    const cv::Mat& reference() const { return m_reference; }
    const CEdfFuser& fuser() const { return *m_fuser; }
    // The mapping of the last frame `process` took.
    const EdfAlignment& lastAlignment() const { return m_last; }

  private:
    std::unique_ptr<CEdfFuser> m_fuser;
    cv::Mat m_reference;
    bool m_referenceIsFirst = false;  // the reference is the series' first frame
    EdfAlignment m_last;
    EdfAlignment m_lastFused;  // the mapping of the last frame fused after the first
};

}  // namespace fylmora
