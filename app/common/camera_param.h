#pragma once
// What a camera supports and what each of its parameters is set to, and the
// keys under which the stored ones live in the camera's settings group.
#include <QByteArray>
#include <QString>
#include <array>

#include "common/camera_param_store.h"

struct CameraParam {
    stParam previewRes{}, snapRes{}, autoExp{}, expTarget{}, expComp{}, expTime{}, expTimeEntry{},
        expGain{}, wbTemp{}, wbTint{}, autoWb{}, wbR{}, wbG{}, wbB{}, sharpness{}, denoise{},
        saturation{}, gamma{}, contrast{}, hue{}, brightness{}, powerFreq{}, bitDepth{},
        frameSpeed{}, hFlip{}, vFlip{}, mono{}, binSkip{}, tecOn{}, tecTarget{}, fanSpeed{},
        triggerTime{}, triggerSource{}, triggerNumber{}, ioCaps{}, convGain{}, focus{},
        lightLevel{};
};
using pCameraParam = CameraParam*;

struct StoredParamKey {
    stParam CameraParam::*slot;
    const char* key;
};

// The stored slots in the order they are written; the keys are the stored
// files' own spelling.
extern const std::array<StoredParamKey, 34> kStoredParamKeys;

// A settings group for a camera's display name: "/", "\\" and "%" are
// percent-encoded so a name cannot reach another group, and the panels'
// own group name is never produced.
QByteArray cameraSettingsGroup(const QString& displayName);
