#pragma once
// The network camera's white-balance rectangle between the live view and the
// camera. The view holds inclusive QRects of the image as shown; the camera
// takes left, top, width and height before its flips. Both sides count whole
// pixels, so a rectangle sent and read back is the one sent.
#include <QRect>

namespace ncam {

struct CameraRect {
    int left = 0, top = 0, width = 0, height = 0;
};

// Mirrors r within a width x height frame on the flipped axes; its own inverse.
QRect mirrorRect(const QRect& r, int width, int height, bool hFlip, bool vFlip);
// The view's rectangle as the camera takes it, and back.
CameraRect viewToCamera(const QRect& view, int width, int height, bool hFlip, bool vFlip);
QRect cameraToView(const CameraRect& camera, int width, int height, bool hFlip, bool vFlip);

}  // namespace ncam
