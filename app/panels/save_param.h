#pragma once
// The records that capture settings travel in between the main window, its
// dialogs and the control panel.
#include <QString>
#include <cstdint>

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

// The camera's input/output line settings: sixteen 32-bit fields, field 0
// first. The main window stores fields 5, 6, 7, 10, 11, 12 and 14.
struct IOParam {
    int32_t reserved = 0;
    int32_t lineSelect = 0;
    int32_t gpioMode = 0;
    int32_t outputInverter = 0;
    int32_t inputActivation = 0;
    int32_t debouncerTimeIso = 0;  // field 5
    int32_t debouncerTimeG0 = 0;   // field 6
    int32_t triggerDelay = 0;      // field 7
    int32_t outputMode = 0;
    int32_t strobeDelayMode = 0;
    int32_t strobeDelayTime = 0;  // field 10
    int32_t strobeDuration = 0;   // field 11
    int32_t userValue = 0;        // field 12
    int32_t counterSource = 0;
    int32_t counterValue = 0;  // field 14
    int32_t pwmSource = 0;
};
static_assert(sizeof(IOParam) == 16 * sizeof(int32_t), "IOParam is sixteen 32-bit fields");

inline bool operator==(const IOParam& a, const IOParam& b) {
    return a.reserved == b.reserved && a.lineSelect == b.lineSelect && a.gpioMode == b.gpioMode &&
           a.outputInverter == b.outputInverter && a.inputActivation == b.inputActivation &&
           a.debouncerTimeIso == b.debouncerTimeIso && a.debouncerTimeG0 == b.debouncerTimeG0 &&
           a.triggerDelay == b.triggerDelay && a.outputMode == b.outputMode &&
           a.strobeDelayMode == b.strobeDelayMode && a.strobeDelayTime == b.strobeDelayTime &&
           a.strobeDuration == b.strobeDuration && a.userValue == b.userValue &&
           a.counterSource == b.counterSource && a.counterValue == b.counterValue &&
           a.pwmSource == b.pwmSource;
}

// What becomes of the images of a trigger run.
enum eTriggerShowMode : int {
    TriggerShowLive = 0,    // shown in the live view
    TriggerShowNewTab = 1,  // each opened in a new image tab
    TriggerShowSave = 2,    // each saved to a file
};
