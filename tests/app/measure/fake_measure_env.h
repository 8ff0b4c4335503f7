#pragma once
// A measurement environment for the shape tests: installed while it lives,
// with a resolution, unit and view zoom the test sets, a pen of its own for
// every shape type and a small text table whose texts differ from the
// program's, so that a text taken from the wrong id shows.
#include <QColor>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

#include "measure/shapes/measure_env.h"

namespace measuretest {

class FakeMeasureEnv : public MeasureEnv {
  public:
    FakeMeasureEnv() { setMeasureEnv(this); }
    ~FakeMeasureEnv() override { clearMeasureEnv(this); }
    FakeMeasureEnv(const FakeMeasureEnv&) = delete;
    FakeMeasureEnv& operator=(const FakeMeasureEnv&) = delete;

    // Pixels per metre and unit together, as the main window answers them.
    void calibrate(double pixelsPerMetre, eUnit shownIn) {
        resolution = pixelsPerMetre;
        unit = shownIn;
    }

    double getResolution() const override { return resolution; }
    eUnit getUnit() const override { return resolution > 0 ? unit : UnitPx; }
    tagShapeProperty shapeProperty(int type) const override { return penOf(type); }
    std::optional<double> viewScale() const override { return scale; }
    QString measureText(const char* id) const override {
        return texts.value(QString::fromLatin1(id));
    }
    unsigned showMeasureMessage(const QString& text, unsigned /*buttons*/,
                                unsigned /*defaultButton*/) override {
        messages << text;
        return answer;
    }

    // A pen that tells the types apart.
    static tagShapeProperty penOf(int type) {
        tagShapeProperty pen;
        pen.type = type;
        pen.color = QColor::fromHsv((type * 13) % 360, 200, 180);
        pen.penWidth = type % 4;
        pen.penStyle = type % 5;
        return pen;
    }

    double resolution = 0;
    eUnit unit = UnitPx;
    std::optional<double> scale;
    QMap<QString, QString> texts = {
        {"ids_sheet2", "Ctr"},     {"ids_sheet3", "Dia"},     {"ids_sheet4", "Ar"},
        {"ids_sheet5", "Len"},     {"ids_sheet7", "Beg"},     {"ids_sheet8", "Fin"},
        {"ids_sheet9", "Dist"},    {"ids_perimeter", "Per"},  {"ids_width", "Wid"},
        {"ids_angle", "Ang"},      {"ids_abbrum", "um"},      {"ids_type", "Kind"},
        {"ids_name", "Called"},    {"ids_text", "Words"},     {"ids_label", "Tag"},
        {"ids_layer0", "Shown"},   {"ids_lock", "Fixed"},     {"ids_linewidth", "PenW"},
        {"ids_linecolor", "PenC"}, {"ids_linestyle", "PenS"}, {"ids_rect", "Box"},
        {"ids_ellipse", "Oval"},   {"ids_polygon", "Poly"},   {"ids_line", "Ln"},
        {"ids_hline", "HLn"},      {"ids_vline", "VLn"},      {"ids_arrow", "Arr"},
        {"ids_point", "Pnt"},      {"ids_circle", "Circ"},    {"ids_circle2", "Circ2"},
        {"ids_circle3", "Circ3"},  {"ids_curve", "Crv"},      {"ids_scalebar", "Bar"},
        {"ids_calibrate", "Cal"},  {"ids_position", "Pos"},
    };
    QStringList messages;
    unsigned answer = 0x80;
};

}  // namespace measuretest
