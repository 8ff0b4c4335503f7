#pragma once
// Long live sequences for the engines: a large synthetic specimen (stained
// tissue: cells, fibres, a mottled ground) made in-process from a seed, camera
// paths over it with known offsets, and frames cut from it on demand, so that
// hundreds of frames need no memory or committed files.
#include <opencv2/core.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fylmora/support/synth.h"

namespace fylmora::testkit {

// 8-bit RGB specimen of `size`. `flat` is painted one plain colour (a bare
// patch of slide); with `period` > 0 a lattice of dots that far apart is
// laid over it with the given weight (a periodic specimen such as a
// calibration grid; the tissue shows through with the rest).
struct SpecimenStyle {
    uint64_t seed = 1;
    cv::Rect flat;
    int period = 0;
    double latticeWeight = 0.65;
};
cv::Mat makeSpecimen(cv::Size size, const SpecimenStyle& style);

// Camera paths: scene offsets of each frame's top-left corner.
using Path = std::vector<cv::Point2d>;
// `count` frames `step` apart from `start`.
Path straightPath(cv::Point2d start, cv::Point2d step, int count);
// The path's last offset repeated `count` times (the stage stands still).
void appendStop(Path& path, int count);
// From the last offset to `to` in `count` equal steps.
void appendMove(Path& path, cv::Point2d to, int count);
// Rows of `perRow` frames `step.x` apart, left to right and back, the next
// row `step.y` lower reached in `rowMoves` steps, `stop` frames standing
// still at each row's end.
Path serpentinePath(cv::Point2d start, cv::Point2d step, int perRow, int rows, int rowMoves,
                    int stop);

// Frames cut from a specimen along a path.
class FrameSequence {
  public:
    FrameSequence(std::string name, std::shared_ptr<const cv::Mat> scene, cv::Size frameSize,
                  Path path, const Imperfections& imperfections);

    const std::string& name() const { return m_name; }
    cv::Size frameSize() const { return m_frameSize; }
    size_t size() const { return m_path.size(); }
    const Path& path() const { return m_path; }
    const cv::Mat& scene() const { return *m_scene; }
    // True offset of frame i from frame 0: what the engine should report.
    cv::Point2d truth(size_t i) const { return m_path[i] - m_path[0]; }

    // Frame i (8-bit RGB): the view at its offset, defocused when marked so,
    // with the camera's vignette and its own noise.
    cv::Mat frame(size_t i) const;
    // Frames defocused by a Gaussian of this sigma.
    void blur(size_t i, double sigma);
    bool blurred(size_t i) const { return m_blur[i] > 0; }

    // The part of the scene that the frames of the path cover.
    cv::Rect coveredBox() const;

  private:
    std::string m_name;
    std::shared_ptr<const cv::Mat> m_scene;
    cv::Size m_frameSize;
    Path m_path;
    std::vector<double> m_blur;
    Imperfections m_imperfections;
};

}  // namespace fylmora::testkit
