#pragma once
// The checks and corrections a new camera's description passes before the
// engine lists the camera.
#include <cstdint>
#include <string>

#include "net/description.h"

namespace vandrel {

constexpr int kCameraRuleCount = 46;

// Outcome of fix_camera: rule 0 when the camera is accepted, else the number
// of the first rule that refused it (1 to 46) with its message.
struct CameraCheck {
    int failedRule = 0;
    std::string message;
    bool accepted() const { return failedRule == 0; }
};

// Runs every rule in order; correcting rules change `desc` and go on. Every
// message is logged at debug level.
CameraCheck fix_camera(GDesc& desc);

// Pixel formats the model flags allow as default format.
struct DefaultFormatRow {
    uint64_t mask;
    uint8_t format;
    const char* name;
};
constexpr DefaultFormatRow kDefaultFormats[] = {
    {0x80000000, 0, "RAW8"},
    {0x1000, 1, "RAW10"},
    {0x80000000000000, 13, "RAW11"},
    {0x2000, 2, "RAW12"},
    {0x20000000000000, 12, "RAW12PACK"},
    {0x4000, 3, "RAW14"},
    {0x8000, 4, "RAW16"},
    {0x8000000, 5, "YUV411"},
    {0x10000000, 6, "VUYY"},
    {0x20000000, 7, "YUV444"},
    {0x40000000, 8, "RGB888"},
    {0x100000000, 9, "GMCY8"},
    {0x200000000, 10, "GMCY12"},
    {0x400000000, 11, "UYVY"},
};

// Keeps a default format the flags (or fmtList) allow, else sets RAW8;
// true when it corrected.
bool fix_deffmt(GDesc& desc);

}  // namespace vandrel
