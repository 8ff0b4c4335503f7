/*
 * Creates an empty shape from its type by indexing a table of function pointers, one instance of
 * make per class. The position in the table decides which class is built, so the entries must keep
 * the order of eShapeType.
 */
#include "measure/shapes/shape_factory.h"

#include <iterator>

#include "measure/shapes/angle_shapes.h"
#include "measure/shapes/annotation_shapes.h"
#include "measure/shapes/arc_shape.h"
#include "measure/shapes/box_shapes.h"
#include "measure/shapes/circle_shapes.h"
#include "measure/shapes/cross_hair_shapes.h"
#include "measure/shapes/line_shapes.h"
#include "measure/shapes/parallel_shapes.h"
#include "measure/shapes/path_shapes.h"
#include "measure/shapes/point_shape.h"
#include "measure/shapes/two_circle_shapes.h"

namespace {

// Each instance has the same signature and so fits the table; the result converts to a base
// pointer, which can delete the shape through the virtual destructor.
template <typename Shape>
std::unique_ptr<ZxShape> make() {
    return std::make_unique<Shape>();
}

using Maker = std::unique_ptr<ZxShape> (*)();

// Indexed by eShapeType.
constexpr Maker kMakers[] = {
    make<ZxRect>,
    make<ZxEllipse>,
    make<ZxPolygon>,
    make<ZxHLine>,
    make<ZxVLine>,
    make<ZxArbLine>,
    make<ZxArrow>,
    make<ZxPoint>,
    make<ZxAngle>,
    make<Zx4PtAngle>,
    make<ZxParallel>,
    make<ZxTwoParallels>,
    make<ZxVertical>,
    make<Zx4PtVertical>,
    make<ZxCircle>,
    make<Zx2PtCircle>,
    make<Zx3PtCircle>,
    make<ZxCurve>,
    make<ZxAnnulus>,
    make<ZxTwoCircles>,
    make<Zx3PtTwoCircles>,
    make<ZxArc>,
    make<ZxText>,
    make<ZxScaleBar>,
    make<ZxCalibrationShape>,
    make<ZxCrossHLine>,
    make<ZxCrossVLine>,
};
// This checks the number of entries, not their order, and relies on CrossVLine being the last
// type.
static_assert(std::size(kMakers) == CrossVLine + 1, "one maker per shape type");

}  // namespace

std::unique_ptr<ZxShape> ZxShapeFactory::createShape(eShapeType type) {
    const int index = static_cast<int>(type);
    // Values outside the table give nullptr, which the caller has to expect.
    if (index < 0 || index >= static_cast<int>(std::size(kMakers))) return nullptr;
    return kMakers[index]();
}
