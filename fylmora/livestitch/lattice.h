#pragma once
// Periodic specimens (a grid, a diatom lattice, a mesh): the lattice a
// reference frame shows, and the choice among the offsets that it makes look
// equally good. A correlation of the frames themselves peaks at every
// lattice step; the difference of an image and itself moved by one step
// (its comb) holds nothing of the lattice, so what is left, the specimen
// under it, correlates at the true offset only.
//
// Everything works on frames reduced to about 320 pixels across.
#include <opencv2/core.hpp>

#include <optional>

namespace fylmora {

// The repeat of a grey image: the steps between its copies, when its
// autocorrelation has peaks away from the centre.
struct Lattice {
    double strength = 0;                // the highest such peak, a correlation
    bool periodic = false;              // strength >= kPeriodicStrength
    cv::Point2d step;                   // the shortest step (full-resolution pixels)
    std::optional<cv::Point2d> across;  // the shortest step not along it
};

// What a choice among the lattice's offsets found.
struct LatticeChoice {
    enum Outcome { Kept, Moved, Undecided } outcome = Kept;
    cv::Point2d offset;  // the offset chosen (the estimate when kept)
    double best = 0;     // comb correlation there
    double second = 0;   // the best of the other candidates
};

class LatticeResolver {
  public:
    static constexpr double kPeriodicStrength = 0.6;

    // The lattice of a grey reference frame (CV_32F) and its comb.
    explicit LatticeResolver(const cv::Mat& referenceGrey);

    const Lattice& lattice() const { return m_lattice; }

    // Among `estimate` moved by whole lattice steps, the offset at which the
    // current frame's comb matches the reference's, looked for near the
    // estimate and near `prediction` (the offset the motion so far expects),
    // then anywhere the frames still overlap by a third. Undecided when no
    // candidate stands clearly above the others.
    LatticeChoice choose(const cv::Mat& currentGrey, cv::Point2d estimate,
                         std::optional<cv::Point2d> prediction) const;

  private:
    // A comb image and the rectangle where it is defined.
    struct Comb {
        cv::Mat image;
        cv::Rect valid;
    };

    cv::Mat reduced(const cv::Mat& grey) const;
    Comb combOf(const cv::Mat& reducedGrey) const;
    static Comb halved(const Comb& comb);

    int m_factor = 1;  // reduction
    Lattice m_lattice;
    cv::Point2d m_step;  // in reduced pixels
    std::optional<cv::Point2d> m_across;
    Comb m_referenceComb;
    Comb m_referenceCoarse;  // at half the working size
};

// The lattice of a grey image at its own scale; steps in its pixels.
Lattice findLattice(const cv::Mat& grey);

}  // namespace fylmora
