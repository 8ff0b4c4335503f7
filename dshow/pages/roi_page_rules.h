#pragma once
// The white-balance region page's camera side: the image area laid out in
// the drawing area, the region read and written through the camera, the
// blinking mark in the live video while the page is active, and what a
// press, a drag and an arrow key do.
#include <optional>

#include "api/camera/camera_interfaces.h"
#include "dshow/pages/roi_geometry.h"

namespace vandrel::pages {

inline constexpr int kRoiDialog = 130;
inline constexpr int kRoiArea = 1041;

// The arrow keys' virtual-key codes.
inline constexpr unsigned kKeyLeft = 0x25, kKeyUp = 0x26, kKeyRight = 0x27, kKeyDown = 0x28;

class RoiPageRules {
  public:
    explicit RoiPageRules(ICam& camera) : camera_(camera) {}

    // The dialog's creation: the image size (0 × 0 when it cannot be read)
    // laid out in an area of that size.
    void LayOut(int areaWidth, int areaHeight);
    const RoiLayout& Layout() const { return layout_; }

    // The camera marks the region in the live video while the page is
    // active.
    void Activate();
    void Deactivate();

    // The camera's region as drawn; none when it cannot be read.
    std::optional<OrvixcamRect> PictureRegion();
    RoiHitPart HitAt(int x, int y, int tolerance);

    void Press(int x, int y, int tolerance);
    // A drag to (x, y): true when a new region was written.
    bool DragTo(int x, int y);
    static bool IsArrowKey(unsigned key);
    // An arrow key moves the region one pixel: true when it was written
    // (false for other keys, or when the region cannot be read).
    bool ArrowKey(unsigned key);

  private:
    Flips ReadFlips();

    ICam& camera_;
    RoiLayout layout_;
    RoiPress press_;
};

}  // namespace vandrel::pages
