// The shape factory: the class of every type 0 to 26, empty, with the
// type's pen and the class's label sets; null for anything else.
#include <typeindex>

#include "tests/app/measure/shapes/shape_fixture.h"

namespace measuretest {
namespace {

using FactoryTest = ShapeTest;

TEST_F(FactoryTest, EveryTypeGetsItsClassEmptyWithItsPenAndLabelSets) {
    const struct {
        eShapeType type;
        // A std::type_info cannot be copied into a table row, so the row holds the std::type_index
        // wrapped around it.
        std::type_index cls;
        tagShapeLabel offered;
        tagShapeLabel shown;
    } cases[] = {
        {Rect, typeid(ZxRect), 0x103, 0x100},
        {Ellipse, typeid(ZxEllipse), 0x004, 0x004},
        {Polygon, typeid(ZxPolygon), 0x003, 0x003},
        {HLine, typeid(ZxHLine), 0x008, 0x008},
        {VLine, typeid(ZxVLine), 0x008, 0x008},
        {ArbLine, typeid(ZxArbLine), 0x008, 0x008},
        {Arrow, typeid(ZxArrow), 0x008, 0x008},
        {Point, typeid(ZxPoint), 0x010, 0x010},
        {Angle, typeid(ZxAngle), 0x020, 0x020},
        {Angle4Pt, typeid(Zx4PtAngle), 0x020, 0x020},
        {Parallel, typeid(ZxParallel), 0x040, 0x040},
        {TwoParallels, typeid(ZxTwoParallels), 0x040, 0x040},
        {Vertical, typeid(ZxVertical), 0x040, 0x040},
        {Vertical4Pt, typeid(Zx4PtVertical), 0x008, 0x008},
        {Circle, typeid(ZxCircle), 0x083, 0x080},
        {Circle2Pt, typeid(Zx2PtCircle), 0x083, 0x080},
        {Circle3Pt, typeid(Zx3PtCircle), 0x083, 0x080},
        {Curve, typeid(ZxCurve), 0x008, 0x008},
        {Annulus, typeid(ZxAnnulus), 0x080, 0x080},
        {TwoCircles, typeid(ZxTwoCircles), 0x4c0, 0x040},
        {TwoCircles3Pt, typeid(Zx3PtTwoCircles), 0x0c0, 0x040},
        {Arc, typeid(ZxArc), 0x0a8, 0x080},
        {Text, typeid(ZxText), 0, 0},
        {ScaleBar, typeid(ZxScaleBar), 0x008, 0x008},
        {CalibrationLine, typeid(ZxCalibrationShape), 0, 0},
        {CrossHLine, typeid(ZxCrossHLine), 0, 0},
        {CrossVLine, typeid(ZxCrossVLine), 0, 0},
    };
    // CrossVLine is the last type, 26, so the table needs 27 rows.
    ASSERT_EQ(std::size(cases), size_t(CrossVLine + 1));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.type);
        // A row's position must equal its type's value. Together with the row count this proves
        // that each value from 0 to 26 is tested exactly once.
        ASSERT_EQ(c.type, i);
        const std::unique_ptr<ZxShape> shape = ZxShapeFactory::createShape(c.type);
        // Has to stop the test on null, because the next line dereferences the pointer.
        ASSERT_NE(shape, nullptr);
        // Applied to the object, typeid gives the class actually created. Circle, Circle2Pt and
        // Circle3Pt have the same label sets, so this check is what tells a mix-up of their
        // classes.
        EXPECT_EQ(std::type_index(typeid(*shape)), c.cls);
        EXPECT_EQ(shape->m_type, c.type);
        EXPECT_TRUE(shape->m_pts.isEmpty());
        EXPECT_TRUE(shape->m_distPts.isEmpty());
        EXPECT_TRUE(shape->m_externPts.isEmpty());
        EXPECT_EQ(shape->m_shapeLabel, c.offered);
        EXPECT_EQ(shape->m_showLabel, c.shown);
        const tagShapeProperty pen = FakeMeasureEnv::penOf(c.type);
        EXPECT_EQ(shape->m_color, pen.color);
        EXPECT_EQ(shape->m_penWidth, pen.penWidth);
        EXPECT_EQ(shape->m_penStyle, pen.penStyle);
        EXPECT_TRUE(shape->m_focus);
        EXPECT_TRUE(shape->getText().isNull());
    }
    // 27 is the first value past CrossVLine and -1 the last one before Rect, so both ends of the
    // range are probed.
    for (const int outside : {-1, 27, 100})
        EXPECT_EQ(ZxShapeFactory::createShape(static_cast<eShapeType>(outside)), nullptr)
            << outside;
    const std::unique_ptr<ZxShape> bar = ZxShapeFactory::createShape(ScaleBar);
    // The cast is unchecked and relies on the loop above, which has shown that this type yields a
    // ZxScaleBar. A new bar starts with length 0.
    EXPECT_EQ(static_cast<ZxScaleBar&>(*bar).m_length, 0);
}

}  // namespace
}  // namespace measuretest
