// Composes a pan at its true offsets and writes the canvas, for timing whole
// runs from the command line (cli_reference.sh):
//   fylmora_compose canvas|opencv <pan> <out.png>
// <pan>: a pan of tests/data/fylmora (pan_int, pan_sub) or 1280 (the 1280 x 960
// pan cut from the enlarged scene).
#include <cstdio>
#include <exception>
#include <string>

#include "bench_scenes.h"
#include "fylmora/support/testdata.h"

using namespace vandrel::bench;
namespace testkit = fylmora::testkit;

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s canvas|opencv <pan> <out.png>\n", argv[0]);
        return 2;
    }
    const std::string engine = argv[1];
    if (engine != "canvas" && engine != "opencv") {
        std::fprintf(stderr, "unknown engine %s\n", argv[1]);
        return 2;
    }
    try {
        const std::string name = argv[2];
        const testkit::Pan pan = name == "1280" ? Pan1280() : testkit::loadPan(name);
        cv::Rect box;
        for (cv::Point2d offset : pan.offsets) {
            box |= cv::Rect(cv::Point(offset), pan.frameSize + cv::Size(1, 1));
        }
        const cv::Point place = cv::Point(40, 40) - box.tl();
        const cv::Size canvas = box.size() + cv::Size(80, 80);
        const Composite c = engine == "canvas" ? ComposeOnCanvas(pan, place, canvas)
                                               : ComposeWithOpenCv(pan, place, canvas, kBands);
        testkit::writeRgb(argv[3], c.image);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
