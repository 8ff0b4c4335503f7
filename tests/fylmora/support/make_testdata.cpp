// Makes the committed test data of the fylmora tests from one photograph:
//   fylmora_make_testdata <retina.jpg of python3-skimage> <tests/data/fylmora>
// Every set is cut from the written scene.png, so the data and its truth
// come from the same pixels.
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <exception>
#include <filesystem>

#include "fylmora/support/synth.h"
#include "fylmora/support/testdata.h"

namespace fs = std::filesystem;
using namespace fylmora::testkit;

namespace {

// Inside the fundus, clear of the black surround.
const cv::Rect kSceneCrop(225, 345, 960, 720);
const cv::Size kFrame(320, 240);
constexpr double kNoise = 2.0;
constexpr double kVignette = 0.06;

void makePans(const cv::Mat& scene, const std::string& out) {
    const Pan integer =
        makePan(scene, kFrame, serpentine({100, 120}, {200, 150}, 3, 2), {kNoise, kVignette, 11});
    fs::create_directories(out + "/pan_int");
    savePan(out + "/pan_int", integer);

    std::vector<cv::Point2d> offsets;
    for (int i = 0; i < 5; ++i) offsets.emplace_back(60 + 130.375 * i, 200 + 17.625 * i);
    const Pan subpixel = makePan(scene, kFrame, offsets, {kNoise, kVignette, 12});
    fs::create_directories(out + "/pan_sub");
    savePan(out + "/pan_sub", subpixel);
}

void makeFocus(const cv::Mat& scene, const std::string& out) {
    const cv::Rect region(600, 60, kFrame.width, kFrame.height);  // many vessels
    // The depth map as stored (16 bits), so that the slices follow the file exactly.
    cv::Mat depth16, depth;
    depthMap(kFrame).convertTo(depth16, CV_16U, 65535.0);
    depth16.convertTo(depth, CV_32F, 1.0 / 65535.0);
    const std::vector<FocusSlice> slices{{0.1, {0, 0}, 1.0},
                                         {0.3, {1.25, -0.5}, 0.97},
                                         {0.5, {2.5, -1.0}, 1.03},
                                         {0.7, {3.0, -2.25}, 0.95},
                                         {0.9, {4.5, -2.5}, 1.05}};
    const FocusStack stack =
        makeFocusStack(scene(region).clone(), depth, 6.0, slices, {kNoise, 0.0, 13});
    fs::create_directories(out + "/focus");
    saveFocusStack(out + "/focus", stack, region);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <retina.jpg> <output folder>\n", argv[0]);
        return 2;
    }
    try {
        const std::string out = argv[2];
        writeRgb(out + "/scene.png", readRgb(argv[1])(kSceneCrop));
        const cv::Mat scene = readRgb(out + "/scene.png");
        makePans(scene, out);
        makeFocus(scene, out);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
