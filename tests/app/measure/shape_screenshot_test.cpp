// Pictures of every shape class of the line, point, cross-hair, area and
// circle families drawn over a photograph, once as drawn and once selected
// (handles and label boxes), for a person to look at. Under Xvfb with
// QT_QPA_PLATFORM=xcb they show the real X rendering.
#include <QImage>
#include <QPainter>
#include <QWidget>

#include "shell/build_constants.h"
#include "shell/map_loader.h"
#include "tests/app/measure/shape_fixture.h"
#include "tests/app/support/screenshot_support.h"

namespace measuretest {
namespace {

// The photograph scaled to 1024 x 768, with one shape in each cell of a
// 4 x 4 grid of 256 x 192 pixels.
class ShapeSheet : public QWidget {
  public:
    explicit ShapeSheet(bool selected) {
        const QImage photo(QStringLiteral(VANDREL_SOURCE_DIR "/sim/usb/scenes/coffee.png"));
        m_photo = photo.scaled(1024, 768, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        setFixedSize(m_photo.size());
        int cell = 0;
        for (const eShapeType type : familyTypes()) {
            const QPointF origin(256 * (cell % 4), 192 * (cell / 4));
            std::unique_ptr<ZxShape> shape = makeShape(type);
            for (const QPointF& p : cellPoints(type)) shape->setPt(shape->m_pts.size(), origin + p);
            shape->m_color = QColor(QLatin1String(kColours[cell % 4]));
            shape->m_penWidth = 2;
            shape->m_penStyle = PenSolid;
            shape->m_focus = selected;
            if (type == Circle) shape->m_showLabel = shape->m_shapeLabel;  // a stack of three
            if (type == Polygon) shape->m_penStyle = PenDash;
            m_shapes.push_back(std::move(shape));
            ++cell;
        }
    }
    bool photoLoaded() const { return !m_photo.isNull(); }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage(0, 0, m_photo);
        for (const auto& shape : m_shapes) shape->paintShape(painter);
    }

  private:
    // Points inside one 256 x 192 cell, leaving the top for the labels.
    static QList<QPointF> cellPoints(eShapeType type) {
        switch (type) {
            case Rect:
            case Ellipse:
                return {{40, 90}, {216, 170}};
            case Polygon:
                return {{40, 170}, {128, 70}, {216, 150}, {150, 180}};
            case HLine:
                return {{40, 130}, {216, 130}};
            case VLine:
                return {{128, 70}, {128, 180}};
            case ArbLine:
            case Arrow:
                return {{40, 175}, {216, 80}};
            case Point:
                return {{128, 130}};
            case Circle:
                return {{128, 140}, {128, 182}};
            case Circle2Pt:
                return {{78, 130}, {178, 130}};
            case Circle3Pt:
                return {{78, 140}, {128, 90}, {178, 140}};
            case Curve:
                return {{30, 150}, {70, 110}, {110, 160}, {150, 100}, {190, 150}, {226, 120}};
            case CrossHLine:
                return {{10, 120}, {246, 120}};
            case CrossVLine:
                return {{128, 60}, {128, 186}};
            default:
                return {};
        }
    }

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
    ShapeSheet drawn(false);
    ASSERT_TRUE(drawn.photoLoaded());
    EXPECT_EQ(APPTEST_SHOOT(drawn, "measure_shapes.png"), QSize(1024, 768));
    ShapeSheet selected(true);
    EXPECT_EQ(APPTEST_SHOOT(selected, "measure_shapes_selected.png"), QSize(1024, 768));
}

}  // namespace
}  // namespace measuretest
