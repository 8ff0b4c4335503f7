/*
 * Converts by mirroring inclusive edges, with one mirrorRect serving both directions.
 */
#include "camera/network/zx_ncamera_rect.h"

namespace ncam {

QRect mirrorRect(const QRect& r, int width, int height, bool hFlip, bool vFlip) {
    QRect m = r;
    if (hFlip) {
        // Reads come from r, not m, so the first set cannot disturb the second. In a frame 100
        // wide, edges 10 and 29 become 70 and 89, and mirroring again gives 10 and 29.
        m.setLeft(width - 1 - r.right());
        m.setRight(width - 1 - r.left());
    }
    if (vFlip) {
        m.setTop(height - 1 - r.bottom());
        m.setBottom(height - 1 - r.top());
    }
    return m;
}

CameraRect viewToCamera(const QRect& view, int width, int height, bool hFlip, bool vFlip) {
    const QRect m = mirrorRect(view, width, height, hFlip, vFlip);
    return {m.left(), m.top(), m.right() - m.left() + 1, m.bottom() - m.top() + 1};
}

QRect cameraToView(const CameraRect& camera, int width, int height, bool hFlip, bool vFlip) {
    const QRect r(QPoint(camera.left, camera.top),
                  QPoint(camera.left + camera.width - 1, camera.top + camera.height - 1));
    return mirrorRect(r, width, height, hFlip, vFlip);
}

}  // namespace ncam
