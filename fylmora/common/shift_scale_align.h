#pragma once
// Refinement of the mapping between two grey images below a pixel: a shift,
// and optionally a scale about a fixed centre, by Gauss-Newton steps
// (inverse compositional, with gain and offset normalised away as in
// correlation), started from an estimate a coarser search found.
//
// The mapping: the template at point q shows what the image shows at
//   centre + scale x (q - centre) + shift.
#include <opencv2/core.hpp>

namespace fylmora {

struct ShiftScale {
    cv::Point2d shift;
    double scale = 1.0;
};

struct AlignOutcome {
    ShiftScale mapping;
    // The images overlapped with texture enough to be compared at all.
    bool compared = false;
    double correlation = 0;  // normalised, over the compared pixels at the end
    int iterations = 0;
    bool converged = false;  // the last step was below the tolerance
};

class ShiftScaleAligner {
  public:
    // `templ`: single-channel grey (any depth; a CV_32F one is shared, keep
    // it unchanged while the aligner lives); `area`: the part of it
    // compared (clipped to it, one pixel in from its border for the
    // gradients); `withScale`: whether the scale is estimated too (else it
    // stays what `refine` is given); `leastContrast`: the spread (grey
    // levels) below which either image counts as too flat to compare.
    ShiftScaleAligner(const cv::Mat& templ, cv::Rect area, cv::Point2d centre, bool withScale,
                      double leastContrast = 0);

    // Steps from `start` until a step moves no point of the area by more
    // than `tolerance` pixels, at most `maxIterations` times. `image` is
    // single-channel grey of any depth. Only points whose image position
    // stays inside it for every mapping within `reach` are compared. Not
    // compared when they are too few or too flat; not converged besides
    // when a step went further than `reach` pixels from the start.
    AlignOutcome refine(const cv::Mat& image, const ShiftScale& start, int maxIterations = 20,
                        double tolerance = 0.002, double reach = 4.0) const;

    bool usable() const { return m_usable; }

  private:
    cv::Rect m_area;
    cv::Point2d m_centre;
    bool m_withScale;
    double m_leastContrast;
    bool m_usable = false;
    cv::Mat m_templ;           // the area, CV_32F (shares the template's pixels)
    cv::Mat m_gx, m_gy, m_gs;  // steepest-descent images of shift x, y and scale
};

// The correlation coefficient of two single-channel images of one size.
double correlationOf(const cv::Mat& a, const cv::Mat& b);

// A CV_32F single-channel image sampled over `area` by a mapping: pixel q of
// `out` is the image at centre + scale x (area.tl() + q - centre) + shift,
// bilinear with exact weights; the border repeats.
void sampleMapped(const cv::Mat& image, cv::Rect area, cv::Point2d centre, const ShiftScale& m,
                  cv::Mat& out);
// The same for a shift alone.
cv::Mat sampleShifted(const cv::Mat& image, cv::Rect area, cv::Point2d shift);

}  // namespace fylmora
