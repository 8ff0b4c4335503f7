#pragma once
// Per-camera parameter groups in the application settings store: one group
// per camera, named by its display name, one 64-bit integer per parameter.

// One parameter's limits as the settings reader takes them.
struct stParam {
    long long value;  // the default
    long long minimum;
    long long maximum;
    bool enabled = false;  // the camera has the parameter
};

// Stores `value` under group/key (names taken as Latin-1; null counts as empty).
void cfgWrite(const char* group, const char* key, long long value);
// The value under group/key, or `defaultValue` when the key is absent, then
// clamped to [minimum, maximum] (maximum first).
long long cfgRead(const char* group, const char* key, long long defaultValue, long long minimum,
                  long long maximum);
long long cfgRead(const char* group, const char* key, stParam* limits);
