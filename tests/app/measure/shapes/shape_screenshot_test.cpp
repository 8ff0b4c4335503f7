// Pictures of every shape class drawn over a photograph, in two sheets of
// families, once as drawn and once selected (handles and label boxes), and
// the photograph with shapes and a watermark burnt in, for a person to look
// at. Under Xvfb with QT_QPA_PLATFORM=xcb they show the real X rendering.
#include <QImage>
#include <QPainter>
#include <QWidget>

#include "measure/exiv2_manager.h"

#include "common/build_constants.h"
#include "common/map_loader.h"
#include "tests/app/measure/shapes/shape_cell_points.h"
#include "tests/app/measure/shapes/shape_fixture.h"
#include "tests/app/support/screenshot_support.h"

namespace measuretest {
namespace {

// The photograph scaled to 1024 x 768, with one shape in each cell of a
// 4 x 4 grid of 256 x 192 pixels.
class ShapeSheet : public QWidget {
  public:
    ShapeSheet(const std::vector<eShapeType>& types, bool selected) {
        const QImage photo(QStringLiteral(VANDREL_SOURCE_DIR "/sim/usb/scenes/coffee.png"));
        m_photo = photo.scaled(1024, 768, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        setFixedSize(m_photo.size());
        int cell = 0;
        for (const eShapeType type : types) {
            const QPointF origin(256 * (cell % 4), 192 * (cell / 4));
            std::unique_ptr<ZxShape> shape = makeShape(type);
            if (type == ScaleBar) static_cast<ZxScaleBar&>(*shape).m_length = 150;
            for (const QPointF& p : shapetest::cellPoints(type))
                shape->setPt(shape->m_pts.size(), origin + p);
            shape->m_color = QColor(QLatin1String(kColours[cell % 4]));
            shape->m_penWidth = 2;
            shape->m_penStyle = PenSolid;
            shape->m_focus = selected;
            // Stacks of labels.
            if (type == Circle || type == Arc || type == TwoCircles)
                shape->m_showLabel = shape->m_shapeLabel;
            if (type == Polygon) shape->m_penStyle = PenDash;
            if (type == Text) shape->setText(QStringLiteral("Slide 4: roasted beans, 10x"));
            m_shapes.push_back(std::move(shape));
            ++cell;
        }
    }
    bool photoLoaded() const { return !m_photo.isNull(); }
    const QImage& photo() const { return m_photo; }
    QList<ZxShape*> shapes() const {
        QList<ZxShape*> list;
        for (const auto& shape : m_shapes) list << shape.get();
        return list;
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage(0, 0, m_photo);
        for (const auto& shape : m_shapes) shape->paintShape(painter);
    }

  private:
    static constexpr const char* kColours[] = {"yellow", "cyan", "lime", "magenta"};
    QImage m_photo;
    std::vector<std::unique_ptr<ZxShape>> m_shapes;
};

class ShapeScreenshotTest : public ShapeTest {
  protected:
    void SetUp() override {
        ShapeTest::SetUp();
        ZxShape::m_fW = 1024;
        ZxShape::m_fH = 768;
        env.calibrate(2e6, UnitUm);
        // The program's own English texts.
        for (const char* id :
             {"ids_sheet3", "ids_sheet4", "ids_sheet5", "ids_perimeter", "ids_width", "ids_abbrum"})
            env.texts[QString::fromLatin1(id)] = g_ml->value(id);
    }
};

TEST_F(ShapeScreenshotTest, EveryClassOverAPhotograph) {
    ShapeSheet drawn(familyTypes(), false);
    ASSERT_TRUE(drawn.photoLoaded());
    EXPECT_EQ(APPTEST_SHOOT(drawn, "measure_shapes.png"), QSize(1024, 768));
    ShapeSheet selected(familyTypes(), true);
    EXPECT_EQ(APPTEST_SHOOT(selected, "measure_shapes_selected.png"), QSize(1024, 768));
    ShapeSheet second(secondFamilyTypes(), false);
    EXPECT_EQ(APPTEST_SHOOT(second, "measure_shapes_2.png"), QSize(1024, 768));
    ShapeSheet secondSelected(secondFamilyTypes(), true);
    EXPECT_EQ(APPTEST_SHOOT(secondSelected, "measure_shapes_2_selected.png"), QSize(1024, 768));
}

// The second sheet's shapes, half of them selected, burnt into the
// photograph while the view is zoomed to 4, with a watermark: no handles,
// labels at their zoom-1 size.
TEST_F(ShapeScreenshotTest, ShapesAndAWatermarkBurntIntoThePhotograph) {
    ShapeSheet sheet(secondFamilyTypes(), false);
    ASSERT_TRUE(sheet.photoLoaded());
    QList<ZxShape*> shapes = sheet.shapes();
    for (int i = 0; i < shapes.size(); i += 2) shapes[i]->m_focus = true;
    env.scale = 4;
    QImage burnt = sheet.photo().convertToFormat(QImage::Format_RGB32);
    ZxExiv2Manager& metadata = *ZxExiv2Manager::sharedInstance();
    ASSERT_TRUE(metadata.burn(shapes, burnt));
    metadata.burnWatermark(QStringLiteral("Ostrivo - bench 2"), burnt);
    const QString path = apptest::screenshotDir(QStringLiteral(VANDREL_SCREENSHOT_DIR)) +
                         QStringLiteral("/measure_burnt.png");
    EXPECT_TRUE(burnt.save(path)) << path.toStdString();
    EXPECT_FALSE(burnt == sheet.photo().convertToFormat(QImage::Format_RGB32));
}

}  // namespace
}  // namespace measuretest
