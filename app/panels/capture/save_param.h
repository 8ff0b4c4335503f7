#pragma once
// The records that capture settings travel in between the main window, its
// dialogs and the control panel.
#include <QString>
#include <cstdint>

#include "common/io_param.h"

// Where captured images and recorded videos go and how they are named.
struct SSParam {
    QString imagePath;
    int imageSubPath = 0;
    QString imagePrefix;
    int imageRules = 4;  // 4: running number
    int imageType = 0;
    QString videoPath;
    int videoSubPath = 0;
    QString videoPrefix;
    int videoRules = 4;
    int videoType = 0;
};

inline bool operator==(const SSParam& a, const SSParam& b) {
    return a.imagePath == b.imagePath && a.imageSubPath == b.imageSubPath &&
           a.imagePrefix == b.imagePrefix && a.imageRules == b.imageRules &&
           a.imageType == b.imageType && a.videoPath == b.videoPath &&
           a.videoSubPath == b.videoSubPath && a.videoPrefix == b.videoPrefix &&
           a.videoRules == b.videoRules && a.videoType == b.videoType;
}
