// The white-balance region page: the image laid out in the area, the region
// drawn and hit under the flips, drags and arrow keys kept inside the
// image, and the blinking mark while the page is active.
#include <gtest/gtest.h>

#include "dshow/pages/roi_page_rules.h"
#include "page_camera.h"

// The camera's rectangle is a plain C record of the global namespace.
static bool operator==(const OrvixcamRect& a, const OrvixcamRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
// Both operators stand in the global namespace like the type itself, because argument-dependent
// lookup from inside gtest and std::optional searches the namespace of the type. Put into the test
// namespace, they would not be found there.
static std::ostream& operator<<(std::ostream& out, const OrvixcamRect& r) {
    return out << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}

namespace vandrel::pages::test {
namespace {

using Calls = std::vector<std::string>;

// The scale is the smallest of 1, area width over image width and area height over image height.
// For 640 × 480 the width gives 0.5 and the height 0.83, so the picture is 320 × 240 and starts at
// y = (400 - 240) / 2 = 80. Right and bottom are left plus width and top plus height. An image of
// no size keeps scale 1 and shrinks to the centre point, with no division by zero.
TEST(RoiLayout, ScalesDownOnlyAndCentres) {
    const struct {
        int width, height, areaWidth, areaHeight;
        double scale;
        OrvixcamRect imageRect;
    } cases[] = {
        {640, 480, 320, 400, 0.5, {0, 80, 320, 320}},    // wider than the area only
        {200, 100, 320, 400, 1.0, {60, 150, 260, 250}},  // fits: never enlarged
        {400, 800, 320, 400, 0.5, {60, 0, 260, 400}},    // taller: the height rules
        {0, 0, 320, 400, 1.0, {160, 200, 160, 200}},     // no size from the camera
    };
    for (const auto& c : cases) {
        const RoiLayout layout = LayoutImage(c.width, c.height, c.areaWidth, c.areaHeight);
        EXPECT_DOUBLE_EQ(layout.scale, c.scale) << c.width << "x" << c.height;
        EXPECT_EQ(layout.imageRect, c.imageRect) << c.width << "x" << c.height;
    }
}

// 640 × 480 in a 320 × 400 area: half scale, the picture at (0, 80).
const RoiLayout kLayout = LayoutImage(640, 480, 320, 400);
// In camera pixels, 200 × 160. Its borders are even numbers, so half scale gives whole picture
// pixels and no rounding enters the expected values.
constexpr OrvixcamRect kRegion{100, 40, 300, 200};

TEST(RoiGeometry, RegionInPictureIsMirroredUnderTheFlips) {
    EXPECT_EQ(RegionInPicture(kLayout, kRegion, {}), (OrvixcamRect{50, 100, 150, 180}));
    EXPECT_EQ(RegionInPicture(kLayout, kRegion, {true, false}), (OrvixcamRect{170, 100, 270, 180}));
    EXPECT_EQ(RegionInPicture(kLayout, kRegion, {false, true}), (OrvixcamRect{50, 220, 150, 300}));
}

// With a tolerance of 2, an edge is hit up to two pixels to either side, so y 98 is the top edge
// and y 97 is plain image. The corner (50, 100) fits both top and left, and top wins. (200, 102)
// is level with the top edge but beyond its right end, so it counts as image.
TEST(RoiGeometry, HitPartsInTheirOrder) {
    const OrvixcamRect picture{50, 100, 150, 180};
    const struct {
        int x, y;
        RoiHitPart part;
    } cases[] = {
        {100, 98, kHitTop},     {100, 182, kHitBottom}, {48, 140, kHitLeft},
        {152, 140, kHitRight},  {50, 100, kHitTop},     {100, 140, kHitInside},
        {100, 103, kHitInside}, {10, 90, kHitImage},    {200, 102, kHitImage},
        {10, 10, kHitNothing},  {100, 97, kHitImage},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HitTest(picture, kLayout.imageRect, c.x, c.y, 2), c.part) << c.x << "," << c.y;
}

// Both points are in area pixels, while the start region and the result are in camera pixels. Each
// drag starts from kRegion as it stood at the press.
std::optional<OrvixcamRect> Drag(RoiHitPart part, int fromX, int fromY, int toX, int toY,
                                 Flips flips = {}) {
    return DraggedRegion(kLayout, {part, fromX, fromY, kRegion}, toX, toY, flips);
}

// At half scale a pointer step counts double: 20 right and 10 down move the region by 40 and 20. A
// flip reverses the step and also swaps the edges: with the vertical flip the picture's top edge
// is the camera's bottom, so 10 down takes it from 200 to 180. The largest right border is 639,
// one less than the width, and a move that reaches it keeps the width of 200, hence left 439.
TEST(RoiGeometry, DragsMoveResizeAndDrawUnderTheFlips) {
    const struct {
        const char* what;
        std::optional<OrvixcamRect> region;
        std::optional<OrvixcamRect> expected;
    } cases[] = {
        {"move", Drag(kHitInside, 100, 140, 120, 150), OrvixcamRect{140, 60, 340, 220}},
        {"move, flipped horizontally: to the left in the camera",
         Drag(kHitInside, 100, 140, 120, 150, {true, false}), OrvixcamRect{60, 60, 260, 220}},
        {"move against the right border keeps the width", Drag(kHitInside, 100, 140, 319, 140),
         OrvixcamRect{439, 40, 639, 200}},
        {"move beyond the picture is bounded to it", Drag(kHitInside, 100, 140, 500, 140),
         OrvixcamRect{439, 40, 639, 200}},
        {"move against the top", Drag(kHitInside, 100, 140, 100, 0),
         OrvixcamRect{100, 0, 300, 160}},
        {"right edge", Drag(kHitRight, 150, 140, 160, 140), OrvixcamRect{100, 40, 320, 200}},
        {"right edge, flipped", Drag(kHitRight, 150, 140, 160, 140, {true, false}),
         OrvixcamRect{80, 40, 300, 200}},
        {"left edge", Drag(kHitLeft, 50, 140, 40, 140), OrvixcamRect{80, 40, 300, 200}},
        {"top edge, flipped vertically", Drag(kHitTop, 100, 100, 100, 110, {false, true}),
         OrvixcamRect{100, 40, 300, 180}},
        {"bottom edge", Drag(kHitBottom, 100, 180, 100, 190), OrvixcamRect{100, 40, 300, 220}},
        {"bottom edge past the top is put in order", Drag(kHitBottom, 100, 180, 100, 90),
         OrvixcamRect{100, 20, 300, 40}},
        {"resized to nothing", Drag(kHitRight, 150, 140, 50, 140), std::nullopt},
        {"a new region", Drag(kHitImage, 10, 90, 30, 100), OrvixcamRect{20, 20, 60, 40}},
        {"a new region drawn backwards", Drag(kHitImage, 30, 100, 10, 90),
         OrvixcamRect{20, 20, 60, 40}},
        {"a new region, flipped", Drag(kHitImage, 10, 90, 30, 100, {true, true}),
         OrvixcamRect{580, 440, 620, 460}},
        {"a press released where it was", Drag(kHitImage, 10, 90, 10, 90), std::nullopt},
        {"outside the image", Drag(kHitNothing, 1, 1, 30, 100), std::nullopt},
    };
    // An empty optional means the drag gives no region, as when the right edge lands on the left
    // one: 300 - 2 × 100 = 100.
    for (const auto& c : cases) EXPECT_EQ(c.region, c.expected) << c.what;
}

// An arrow step is one camera pixel whatever the scale, unlike a drag. Under a flip the sign
// turns, so that the region moves on the screen the way the arrow points. At a border the region
// stays put and keeps its size; 639 and 479 are the last positions in a 640 × 480 image.
TEST(RoiGeometry, ArrowStepsStayInsideAndFollowTheFlips) {
    const struct {
        OrvixcamRect region;
        int stepX, stepY;
        Flips flips;
        OrvixcamRect expected;
    } cases[] = {
        {{10, 10, 20, 20}, -1, 0, {}, {9, 10, 19, 20}},
        {{10, 10, 20, 20}, -1, 0, {true, false}, {11, 10, 21, 20}},
        {{10, 10, 20, 20}, 0, 1, {false, true}, {10, 9, 20, 19}},
        {{0, 0, 100, 100}, -1, -1, {}, {0, 0, 100, 100}},
        {{540, 379, 639, 479}, 1, 1, {}, {540, 379, 639, 479}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SteppedRegion(c.region, c.stepX, c.stepY, c.flips, 640, 480), c.expected)
            << c.region;
}

TEST(RoiPage, MarkOnWhileActiveAndRegionWritesThroughTheCamera) {
    PageCamera camera;
    camera.size[0] = 640, camera.size[1] = 480;
    camera.region = kRegion;
    // The flip is read from the camera, so every position below is in the mirrored picture.
    camera.values["hflip"] = 1;
    RoiPageRules rules(camera);
    rules.LayOut(320, 400);
    EXPECT_DOUBLE_EQ(rules.Layout().scale, 0.5);
    rules.Activate();
    EXPECT_EQ(rules.PictureRegion(), (OrvixcamRect{170, 100, 270, 180}));
    EXPECT_EQ(rules.HitAt(220, 140, 2), kHitInside);
    // The press fixes the part and the start point that DragTo measures from. Ten pixels to the
    // right are 20 camera pixels to the left under the flip, so the region goes from 100..300 to
    // 80..280.
    rules.Press(220, 140, 2);
    EXPECT_TRUE(rules.DragTo(230, 140));
    // The key goes on from the region the drag wrote: left on the screen is right in the camera,
    // 80 to 81.
    EXPECT_TRUE(rules.ArrowKey(kKeyLeft));
    EXPECT_FALSE(rules.ArrowKey(0x41));
    rules.Deactivate();
    // The exact list also shows that the rejected key wrote nothing and that the mark is switched
    // on before the first region write and off after the last.
    EXPECT_EQ(camera.calls, (Calls{"put_AEAuxRectBlink 1", "put_WBRect 80 40 280 200",
                                   "put_WBRect 81 40 281 200", "put_AEAuxRectBlink 0"}));
}

TEST(RoiPage, AnUnreadableRegionShowsNothingAndStopsTheKeys) {
    PageCamera camera;
    // Both reads fail: without a size the layout keeps width 0, and without a region there is
    // nothing to draw or step.
    camera.failing = {"get_WBRect", "get_Size"};
    RoiPageRules rules(camera);
    rules.LayOut(320, 400);
    EXPECT_EQ(rules.Layout().imageWidth, 0);
    EXPECT_EQ(rules.PictureRegion(), std::nullopt);
    // Being an arrow key depends on the code alone, whereas ArrowKey also needs a region to move
    // and reports false without one.
    EXPECT_TRUE(RoiPageRules::IsArrowKey(kKeyDown));
    EXPECT_FALSE(rules.ArrowKey(kKeyDown));
    EXPECT_TRUE(camera.calls.empty());
}

}  // namespace
}  // namespace vandrel::pages::test
