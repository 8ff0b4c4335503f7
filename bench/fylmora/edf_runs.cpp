/*
 * Runs outside programs as child processes on a fixed set of cores and turns what they leave
 * behind into numbers. Launches go through Pinned and Spawn, so taskset starts each program on the
 * cores that EdfCores settled at its first call. Results come back through files: hyperfine's JSON
 * for times, the project file for alignments. Code in this process gets the same cores for as long
 * as an OnEdfCores object lives. A failed child shows in the return value, while a temporary
 * folder that cannot be made throws.
 */
#include "edf_runs.h"

#include <opencv2/imgproc.hpp>

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fylmora/support/metrics.h"
#include "fylmora/support/testdata.h"

extern char** environ;

namespace vandrel::bench {

namespace fs = std::filesystem;

namespace {

constexpr double kPi = 3.14159265358979323846;

// "0-7", "0,2,4" or "1-3,8": the cores named, in order.
std::vector<int> ParseCores(const std::string& text) {
    std::vector<int> cores;
    std::stringstream list(text);
    std::string item;
    while (std::getline(list, item, ',')) {
        // Without a dash, substr(0, npos) is the whole item and the range is one core: "1-3,8"
        // gives 1, 2, 3 and then 8.
        const size_t dash = item.find('-');
        const int from = std::atoi(item.substr(0, dash).c_str());
        const int to = dash == std::string::npos ? from : std::atoi(item.substr(dash + 1).c_str());
        // The CPU_SETSIZE bound keeps a core number inside the fixed-size cpu_set_t that CPU_SET
        // writes to later. A reversed range such as "7-4" adds nothing.
        for (int c = from; c <= to && c < CPU_SETSIZE; ++c) cores.push_back(c);
    }
    return cores;
}

// Runs argv and waits; stdout and stderr go to `output` (or nowhere).
int Spawn(const std::vector<std::string>& args, const std::string& output = "/dev/null") {
    std::vector<char*> argv;
    // The pointers borrow the strings of `args`, which must stay alive and unchanged until the
    // spawn call returns.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The actions run in this order in the child: stdout is opened first, then stderr becomes a
    // copy of it. The other way round, stderr would still go to the parent's stdout.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// taskset replaces itself with the program it starts, so the exit code Spawn sees is the program's
// own.
std::vector<std::string> Pinned(const std::vector<std::string>& args) {
    std::vector<std::string> pinned{"taskset", "-c", EdfCoresText()};
    pinned.insert(pinned.end(), args.begin(), args.end());
    return pinned;
}

// The number after `"key":` in a JSON text; NaN when missing.
double JsonNumber(const std::string& json, const std::string& key) {
    const size_t at = json.find("\"" + key + "\":");
    if (at == std::string::npos) return std::nan("");
    // Skips the key, its two quotes and the colon, 9 characters for "median"; strtod passes over
    // any blanks before the number.
    return std::strtod(json.c_str() + at + key.size() + 3, nullptr);
}

// Half the angle in radians is degrees / 2 x pi / 180, hence the 360. A field of view of 90
// degrees gives tan(45) = 1.
double TanHalf(double degrees) {
    return std::tan(degrees * kPi / 360.0);
}

}  // namespace

const std::vector<int>& EdfCores() {
    // Worked out once and then kept, so a later change of the environment variable has no effect
    // and all runs of the process share one list.
    static const std::vector<int> cores = [] {
        const char* chosen = std::getenv("FYLMORA_BENCH_CORES");
        if (chosen != nullptr) return ParseCores(chosen);
        std::vector<int> first;
        for (int c = 0; c < sysconf(_SC_NPROCESSORS_ONLN) && c < 8; ++c) first.push_back(c);
        return first;
    }();
    return cores;
}

std::string EdfCoresText() {
    std::string text;
    for (const int c : EdfCores()) text += (text.empty() ? "" : ",") + std::to_string(c);
    return text;
}

OnEdfCores::OnEdfCores() : m_saved(sizeof(cpu_set_t)) {
    // The old mask must be read before the new one is set. Pid 0 means the calling thread, not the
    // whole process.
    sched_getaffinity(0, sizeof(cpu_set_t), reinterpret_cast<cpu_set_t*>(m_saved.data()));
    cpu_set_t set;
    CPU_ZERO(&set);
    for (const int c : EdfCores()) CPU_SET(c, &set);
    sched_setaffinity(0, sizeof set, &set);
}

// Has to run on the thread that made the object, as 0 again means the caller. Threads started in
// between keep the narrowed mask.
OnEdfCores::~OnEdfCores() {
    sched_setaffinity(0, sizeof(cpu_set_t), reinterpret_cast<cpu_set_t*>(m_saved.data()));
}

TempFolder::TempFolder() {
    // mkdtemp overwrites the X characters in place, so the string must be writable and holds the
    // real folder name afterwards.
    std::string pattern = (fs::temp_directory_path() / "fylmora-edf-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make " + pattern);
    m_path = pattern;
}

TempFolder::~TempFolder() {
    // The overload with an error code reports a failed removal there instead of throwing out of
    // the destructor.
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

std::vector<std::string> WriteFrames(const std::string& folder,
                                     const std::vector<cv::Mat>& frames) {
    std::vector<std::string> paths;
    for (size_t i = 0; i < frames.size(); ++i) {
        char name[32];
        // Two digits keep the names in frame order when sorted, f02 before f10, up to 100 frames.
        std::snprintf(name, sizeof name, "/f%02zu.tif", i);
        paths.push_back(folder + name);
        fylmora::testkit::writeRgb(paths.back(), frames[i]);
    }
    return paths;
}

bool RunTool(const std::vector<std::string>& args) {
    return Spawn(Pinned(args)) == 0;
}

double HyperfineSeconds(const std::vector<std::string>& args, int runs) {
    // The folder goes when the function returns, so the JSON has to be read before then.
    const TempFolder work;
    const std::string json = work.path() + "/times.json";
    std::string command;
    // hyperfine takes the command as one argument and splits it itself. Nothing is quoted here, so
    // the arguments must not contain spaces.
    for (const std::string& a : args) command += (command.empty() ? "" : " ") + a;
    const int status = Spawn(Pinned({"hyperfine", "--shell=none", "--style", "none", "--runs",
                                     std::to_string(runs), "--export-json", json, command}));
    if (status != 0) return -1;
    std::ifstream in(json);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const double median = JsonNumber(text, "median");
    // A missing median comes back as NaN and is turned into the same negative value as a failed
    // run.
    return std::isnan(median) ? -1 : median;
}

std::vector<std::string> EnfuseArgs(const std::vector<std::string>& frames,
                                    const std::string& output) {
    // Only local contrast counts, and the hard mask takes each pixel from the frame with the
    // highest weight instead of averaging: the usual setting for focus stacking.
    std::vector<std::string> args{"enfuse",
                                  "--exposure-weight=0",
                                  "--saturation-weight=0",
                                  "--contrast-weight=1",
                                  "--hard-mask",
                                  "--contrast-window-size=5",
                                  "-o",
                                  output};
    args.insert(args.end(), frames.begin(), frames.end());
    return args;
}

std::vector<std::string> AlignArgs(const std::vector<std::string>& frames,
                                   const std::string& prefix, const std::string& project) {
    // -m lets the tool fit the field of view of the frames after the first, which is where
    // ReadAlignment gets its scale.
    std::vector<std::string> args{"align_image_stack", "-m", "-a", prefix, "-p", project};
    args.insert(args.end(), frames.begin(), frames.end());
    return args;
}

std::vector<ToolAlignment> ReadAlignment(const std::string& project) {
    std::ifstream in(project);
    std::vector<ToolAlignment> out;
    double focal = 0, firstTan = 0;
    std::string line;
    while (std::getline(in, line)) {
        // Image lines start with "i " and come in frame order, so the result's index is the
        // frame's; a project that cannot be opened gives an empty list.
        if (line.rfind("i ", 0) != 0) continue;
        double width = 0, fov = 0, roll = 0, pitch = 0, yaw = 0;
        std::stringstream tokens(line.substr(2));
        std::string t;
        while (tokens >> t) {
            if (t.size() < 2 || t[1] == '=') continue;  // linked to another image
            const double value = std::strtod(t.c_str() + 1, nullptr);
            switch (t[0]) {
                case 'w':
                    width = value;
                    break;
                case 'v':
                    fov = value;
                    break;
                case 'r':
                    roll = value;
                    break;
                case 'p':
                    pitch = value;
                    break;
                case 'y':
                    yaw = value;
                    break;
                default:
                    break;
            }
        }
        if (out.empty()) {
            firstTan = TanHalf(fov);
            // Focal length in pixels, taken from the first frame and used for all: 1000 pixels
            // wide at 90 degrees gives 1000 / 2 / 1 = 500.
            focal = width / 2 / firstTan;
        }
        // Rectilinear: the field of view sets the scale, yaw and pitch move
        // the image by the focal length times their tangent.
        ToolAlignment a;
        a.scale = TanHalf(fov) / firstTan;
        // The mapping multiplies the drift by the scale, so it is divided out here. With a focal
        // length of 500, scale 1 and a yaw of 1 degree, the x drift is -500 x 0.01746 = -8.7
        // pixels.
        a.drift = cv::Point2d(-focal * std::tan(yaw * kPi / 180) / a.scale,
                              focal * std::tan(pitch * kPi / 180) / a.scale);
        a.rollDegrees = roll;
        out.push_back(a);
    }
    return out;
}

FusedScore ScoreFused(const cv::Mat& fused, const cv::Mat& truth, cv::Rect region) {
    namespace tk = fylmora::testkit;
    // Views into the two images, not copies; `region` must lie inside both, or OpenCV throws.
    const cv::Mat a = fused(region), b = truth(region);
    const cv::Scalar ma = cv::mean(a), mb = cv::mean(b);
    return {tk::psnr(a, b), tk::ssim(a, b), tk::tenengrad(a),
            (ma[0] + ma[1] + ma[2]) / (mb[0] + mb[1] + mb[2])};
}

void WriteBenchImage(const std::string& name, const cv::Mat& rgb) {
    const char* folder = std::getenv("FYLMORA_BENCH_OUTPUT");
    if (folder == nullptr || rgb.empty()) return;
    fylmora::testkit::writeRgb(std::string(folder) + "/" + name + ".png", rgb);
}

}  // namespace vandrel::bench
