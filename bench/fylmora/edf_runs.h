#pragma once
// What the depth-of-field benchmarks need beside the engine: focus series
// written as TIFF files, the reference tools run on them (enfuse for fusion,
// align_image_stack for alignment, both timed by hyperfine), the mapping
// align_image_stack found read back from its project file, and the quality
// of a fused image against the sharp truth.
#include <opencv2/core.hpp>

#include <string>
#include <vector>

#include "fylmora/support/synth.h"

namespace vandrel::bench {

// The cores the depth-of-field runs use, ours and the references alike:
// FYLMORA_BENCH_CORES ("0-7", "0,2,4"), else the first eight online.
const std::vector<int>& EdfCores();
std::string EdfCoresText();  // as taskset takes them
// Moves the calling thread (and the threads it starts) onto those cores;
// the destructor puts back what it had.
class OnEdfCores {
  public:
    OnEdfCores();
    ~OnEdfCores();
    OnEdfCores(const OnEdfCores&) = delete;
    OnEdfCores& operator=(const OnEdfCores&) = delete;

  private:
    std::vector<unsigned char> m_saved;  // cpu_set_t bytes
};

// A folder of its own under the system's temporary folder, removed with its
// files when the object goes.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return m_path; }

  private:
    std::string m_path;
};

// The series' frames as f00.tif, f01.tif, ... in `folder`; their paths.
std::vector<std::string> WriteFrames(const std::string& folder, const std::vector<cv::Mat>& frames);

// Runs a program (no shell) pinned to EdfCores(), its output discarded;
// true when it exited with 0.
bool RunTool(const std::vector<std::string>& args);
// The median wall time in seconds of `runs` runs of a program (hyperfine,
// no shell, pinned to EdfCores()); negative when hyperfine or the program failed.
double HyperfineSeconds(const std::vector<std::string>& args, int runs);

// The reference commands.
std::vector<std::string> EnfuseArgs(const std::vector<std::string>& frames,
                                    const std::string& output);
std::vector<std::string> AlignArgs(const std::vector<std::string>& frames,
                                   const std::string& prefix, const std::string& project);

// Frame i's mapping in the engine's terms, read from align_image_stack's
// project file: frame pixel p shows the first frame at ((p - drift) - c) x
// scale + c (yaw and pitch as drift, the field of view as scale; roll is
// reported apart, in degrees).
struct ToolAlignment {
    cv::Point2d drift;
    double scale = 1;
    double rollDegrees = 0;
};
std::vector<ToolAlignment> ReadAlignment(const std::string& project);

// Quality of a fused image inside `region` against the truth.
struct FusedScore {
    double psnr = 0;
    double ssim = 0;
    double tenengrad = 0;
    double meanRatio = 0;  // mean level over the truth's
};
FusedScore ScoreFused(const cv::Mat& fused, const cv::Mat& truth, cv::Rect region);

// Writes images as <FYLMORA_BENCH_OUTPUT>/<name>.png, when it is set.
void WriteBenchImage(const std::string& name, const cv::Mat& rgb);

}  // namespace vandrel::bench
