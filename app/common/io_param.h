#pragma once
// The records a trigger run travels in between the trigger panel, the
// trigger option dialog, the main window and the camera.
#include <cstdint>

// The camera's input/output line settings: fifteen 32-bit fields.
struct IOParam {
    int32_t lineSelect = 0;  // 0 isolated input, 1 isolated output, 2 GPIO0, 3 GPIO1
    int32_t gpioMode = 0;    // 0 input, 1 output
    int32_t outputInverter = 0;
    int32_t inputActivation = 0;
    int32_t debouncerTimeIso = 0;  // microseconds, 0 to 20000
    int32_t debouncerTimeG0 = 0;   // microseconds, 0 to 20000
    int32_t triggerDelay = 0;      // microseconds, 0 to 15000000
    int32_t outputMode = 0;
    int32_t strobeDelayMode = 0;
    int32_t strobeDelayTime = 0;  // microseconds, 0 to 15000000
    int32_t strobeDuration = 0;   // microseconds, 0 to 15000000
    int32_t userValue = 0;        // 0 to 99
    int32_t counterSource = 0;    // 0 isolated input, 1 GPIO0, 2 GPIO1
    // 1 to 1023: a record never edited is still a valid one to send.
    int32_t counterValue = 1;
    int32_t pwmSource = 0;  // 0 isolated input, 1 GPIO0, 2 GPIO1
};
static_assert(sizeof(IOParam) == 15 * sizeof(int32_t), "IOParam is fifteen 32-bit fields");

inline bool operator==(const IOParam& a, const IOParam& b) {
    return a.lineSelect == b.lineSelect && a.gpioMode == b.gpioMode &&
           a.outputInverter == b.outputInverter && a.inputActivation == b.inputActivation &&
           a.debouncerTimeIso == b.debouncerTimeIso && a.debouncerTimeG0 == b.debouncerTimeG0 &&
           a.triggerDelay == b.triggerDelay && a.outputMode == b.outputMode &&
           a.strobeDelayMode == b.strobeDelayMode && a.strobeDelayTime == b.strobeDelayTime &&
           a.strobeDuration == b.strobeDuration && a.userValue == b.userValue &&
           a.counterSource == b.counterSource && a.counterValue == b.counterValue &&
           a.pwmSource == b.pwmSource;
}
inline bool operator!=(const IOParam& a, const IOParam& b) {
    return !(a == b);
}

// What becomes of the images of a trigger run.
enum eTriggerShowMode : int {
    TriggerShowLive = 0,    // shown in the live view
    TriggerShowNewTab = 1,  // each opened in a new image tab
    TriggerShowSave = 2,    // each saved to a file
};

// The trigger action the capture panels ask for.
enum eTriggerType : int {
    TriggerStop = 0,
    TriggerSingle = 1,
    TriggerSequence = 2,
    TriggerLoop = 3
};
