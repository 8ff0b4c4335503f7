#pragma once
// The video-class camera (app/camera/uvc): a UVC camera, its device object
// and device factory, the control transport, the capture backend, the
// hot-plug watcher and the extension-unit models.
//
// Exposure set as a base-2 code, as some UVC cameras take it: code n stands
// for 2^n x 1000 / 8.188 microseconds.

// In place, code -> time, truncated toward zero; a time beyond the range of
// long saturates.
void powExpTime(long* value);
// In place, time -> code: log2(time x 8.188 / 1000) truncated toward zero. A
// time of 0 or less counts as 1 (code -6).
void logExpTime(long* value);
