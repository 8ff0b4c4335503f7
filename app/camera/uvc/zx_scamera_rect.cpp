/*
 * Integer arithmetic that mirrors pixel rectangles and converts them to and from thousandths of a
 * frame.
 */
#include "camera/uvc/zx_scamera_rect.h"

QRect scamMirror(const QRect& rect, int w, int h, bool horizontal, bool vertical) {
    QRect out = rect;
    if (horizontal) {
        // The edges trade places: with w = 100, columns 10 to 29 become 70 to 89.
        out.setLeft(w - 1 - rect.right());
        out.setRight(w - 1 - rect.left());
    }
    if (vertical) {
        out.setTop(h - 1 - rect.bottom());
        out.setBottom(h - 1 - rect.top());
    }
    return out;
}

ScamThousandths scamToThousandths(const QRect& rect, int w, int h) {
    const long long W = w, H = h;
    // With w = 1920, columns 768 to 1151 give 400 and 600.
    return {rect.left() * 1000LL / W, rect.top() * 1000LL / H, (rect.right() + 1LL) * 1000LL / W,
            (rect.bottom() + 1LL) * 1000LL / H};
}

QRect scamFromThousandths(const ScamThousandths& e, int w, int h) {
    const long long W = w, H = h;
    return QRect(QPoint(int(e[0] * W / 1000), int(e[1] * H / 1000)),
                 QPoint(int(e[2] * W / 1000 - 1), int(e[3] * H / 1000 - 1)));
}
