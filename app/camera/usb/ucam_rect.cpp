/*
 * Converts region rectangles between view and sensor in both directions, mirroring each flipped
 * axis; with the same frame size and flips, one function undoes the other.
 */
#include "camera/usb/ucam_rect.h"

namespace {

// Mirrors the half-open span [low, high) inside [0, extent).
void mirror(int32_t& low, int32_t& high, int extent) {
    // The old low is needed after its overwrite: with extent 100, [10, 30) becomes [70, 90).
    const int32_t l = low;
    low = extent - high;
    high = extent - l;
}

}  // namespace

OrvixcamRect ucamViewToSensor(const QRect& view, int width, int height, bool hFlip, bool vFlip) {
    OrvixcamRect r{view.left(), view.top(), view.right() + 1, view.bottom() + 1};
    if (hFlip) mirror(r.left, r.right, width);
    if (vFlip) mirror(r.top, r.bottom, height);
    return r;
}

QRect ucamSensorToView(const OrvixcamRect& sensor, int width, int height, bool hFlip, bool vFlip) {
    OrvixcamRect r = sensor;
    if (hFlip) mirror(r.left, r.right, width);
    if (vFlip) mirror(r.top, r.bottom, height);
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}
