#pragma once
// The committed test data of the stitching and depth-of-field tests
// (tests/data/fylmora, made by its make_data.sh): the scene photograph, pans
// cut from it and a focus stack, each with its truth.
#include <opencv2/core.hpp>

#include <string>

#include "fylmora/support/synth.h"

namespace fylmora::testkit {

// The folder of the committed data.
std::string dataDir();

// 8-bit RGB images; reading raises std::runtime_error when a file is missing.
cv::Mat readRgb(const std::string& path);
void writeRgb(const std::string& path, const cv::Mat& rgb);

// The scene photograph all sets were cut from.
cv::Mat loadScene();

// A pan of `dataDir()/<name>`: frames with the offsets they were cut at.
Pan loadPan(const std::string& name);
void savePan(const std::string& folder, const Pan& pan);

// The focus stack of `dataDir()/<name>`; `sharp` is the scene region it was
// made from, `region` where that lies in the scene.
struct StoredFocusStack {
    FocusStack stack;
    cv::Rect region;
};
StoredFocusStack loadFocusStack(const std::string& name);
void saveFocusStack(const std::string& folder, const FocusStack& stack, cv::Rect region);

}  // namespace fylmora::testkit
