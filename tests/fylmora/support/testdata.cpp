/*
 * Reads and writes image sets as a folder of numbered PNG frames beside a truth.csv table. The
 * loaders take a name below the data folder, whereas the savers take the path of the folder
 * itself. Frames are matched to table rows by position, and the focus stack also keeps its region
 * and blur factor in the table's comment lines. Images are red first in memory and are converted
 * on the way in and out, because OpenCV's file functions work blue first.
 */
#include "fylmora/support/testdata.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fylmora::testkit {

namespace {

std::string framePath(const std::string& folder, size_t index) {
    // The longest name just fits: 7 characters, up to 20 digits of a 64-bit index, 4 for the
    // extension and the closing zero make 32. Index 7 gives frame_07 and index 123 gives
    // frame_123.
    char name[32];
    std::snprintf(name, sizeof name, "/frame_%02zu.png", index);
    return folder + name;
}

// Lines of a truth file without its comments ('#') and its header.
std::vector<std::vector<double>> readTable(const std::string& path, std::string* comments) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::vector<std::vector<double>> rows;
    std::string line;
    bool header = true;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        if (line[0] == '#') {
            if (comments) *comments += line.substr(1) + "\n";
            continue;
        }
        // The first line that is neither empty nor a comment is dropped unparsed, so a table
        // without a header would lose its first row. In later rows a cell that doesn't start with
        // a number makes std::stod throw.
        if (header) {
            header = false;
            continue;
        }
        std::vector<double> row;
        std::stringstream cells(line);
        std::string cell;
        while (std::getline(cells, cell, ',')) row.push_back(std::stod(cell));
        rows.push_back(row);
    }
    return rows;
}

}  // namespace

std::string dataDir() {
    return FYLMORA_TEST_DATA;
}

cv::Mat readRgb(const std::string& path) {
    const cv::Mat bgr = cv::imread(path, cv::IMREAD_COLOR);
    // imread reports a missing or unreadable file by an empty image, not by an exception.
    if (bgr.empty()) throw std::runtime_error("cannot read " + path);
    cv::Mat rgb;
    cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
    return rgb;
}

void writeRgb(const std::string& path, const cv::Mat& rgb) {
    cv::Mat bgr;
    cv::cvtColor(rgb, bgr, cv::COLOR_RGB2BGR);
    if (!cv::imwrite(path, bgr)) throw std::runtime_error("cannot write " + path);
}

cv::Mat loadScene() {
    return readRgb(dataDir() + "/scene.png");
}

Pan loadPan(const std::string& name) {
    const std::string folder = dataDir() + "/" + name;
    Pan pan;
    for (const std::vector<double>& row : readTable(folder + "/truth.csv", nullptr)) {
        pan.offsets.emplace_back(row.at(1), row.at(2));
        // The file number is the count of frames loaded so far; the table's first column is
        // ignored. Rows must therefore stand in frame order without gaps.
        pan.frames.push_back(readRgb(framePath(folder, pan.frames.size())));
    }
    if (!pan.frames.empty()) pan.frameSize = pan.frames.front().size();
    return pan;
}

// The folder must already exist, and there must be an offset for each frame.
void savePan(const std::string& folder, const Pan& pan) {
    std::ofstream out(folder + "/truth.csv");
    out << "# top-left corner of each frame in scene pixels\n";
    out << "frame,x,y\n";
    for (size_t i = 0; i < pan.frames.size(); ++i) {
        out << i << "," << pan.offsets[i].x << "," << pan.offsets[i].y << "\n";
        writeRgb(framePath(folder, i), pan.frames[i]);
    }
}

StoredFocusStack loadFocusStack(const std::string& name) {
    const std::string folder = dataDir() + "/" + name;
    std::string comments;
    const auto rows = readTable(folder + "/truth.csv", &comments);
    StoredFocusStack stored;
    std::stringstream header(comments);
    std::string word;
    // Looks for two whole words among the comments and reads the numbers after them; other words
    // are skipped.
    while (header >> word) {
        if (word == "region") {
            header >> stored.region.x >> stored.region.y >> stored.region.width >>
                stored.region.height;
        } else if (word == "blur_per_depth") {
            header >> stored.stack.blurPerDepth;
        }
    }
    // The clone copies the region out, so the whole scene isn't kept in memory for it. The region
    // has to lie inside the scene.
    stored.stack.sharp = loadScene()(stored.region).clone();
    // IMREAD_UNCHANGED keeps the 16-bit samples, which the colour mode would reduce to 8 bits.
    cv::Mat depth16 = cv::imread(folder + "/depth.png", cv::IMREAD_UNCHANGED);
    if (depth16.empty()) throw std::runtime_error("cannot read " + folder + "/depth.png");
    depth16.convertTo(stored.stack.depth, CV_32F, 1.0 / 65535.0);
    for (const std::vector<double>& row : rows) {
        FocusSlice slice;
        slice.focusDepth = row.at(1);
        slice.drift = cv::Point2d(row.at(2), row.at(3));
        slice.gain = row.at(4);
        // The table has no scale column, so a loaded slice keeps the default scale of 1.
        stored.stack.slices.push_back(slice);
        stored.stack.frames.push_back(readRgb(framePath(folder, stored.stack.frames.size())));
    }
    return stored;
}

void saveFocusStack(const std::string& folder, const FocusStack& stack, cv::Rect region) {
    std::ofstream out(folder + "/truth.csv");
    out << "# region " << region.x << " " << region.y << " " << region.width << " " << region.height
        << "\n";
    out << "# blur_per_depth " << stack.blurPerDepth << "\n";
    // The loader compares whole words, so "region," with its comma isn't taken for the region
    // entry. A bare "region" in this text would be.
    out << "# slice content = defocus(scene region, depth.png / 65535, focus_depth) moved by "
           "drift, times gain\n";
    out << "frame,focus_depth,drift_x,drift_y,gain\n";
    for (size_t i = 0; i < stack.frames.size(); ++i) {
        const FocusSlice& s = stack.slices[i];
        out << i << "," << s.focusDepth << "," << s.drift.x << "," << s.drift.y << "," << s.gain
            << "\n";
        writeRgb(framePath(folder, i), stack.frames[i]);
    }
    cv::Mat depth16;
    // Depth is stored in steps of 1 / 65535: 0.25 becomes 16384 and is read back as about
    // 0.250004. Values outside 0..1 are clipped.
    stack.depth.convertTo(depth16, CV_16U, 65535.0);
    if (!cv::imwrite(folder + "/depth.png", depth16)) {
        throw std::runtime_error("cannot write " + folder + "/depth.png");
    }
}

}  // namespace fylmora::testkit
