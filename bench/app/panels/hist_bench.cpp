// The histogram panel's live cost: a new 4 x 256 histogram handed to the
// shown 320 x 120 widget and the repaint that follows it (the three colour
// curves of the RGB channel, the axis and both handles, through the widget's
// backing store on the offscreen platform), beside a bare QPainter drawing
// the same three filled curves of the same points into a 320 x 120 image.
// A report gives the share of one core at 50 histograms a second.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_application.h"
#include "harness.h"
#include "panels/hist_widget.h"

namespace vandrel::bench {
namespace {

constexpr FrameSize kWidget{320, 120};
constexpr int kTables = 8;
constexpr double kRateHz = 50;

using Table = std::array<std::array<float, 256>, 4>;

// Counts the paints, so the report can tell that each histogram was drawn.
class CountingHistWidget : public ZxHistWidget {
  public:
    long paints = 0;

  protected:
    void paintEvent(QPaintEvent* event) override {
        ZxHistWidget::paintEvent(event);
        ++paints;
    }
};

// Histograms of a moving scene: hills that shift from one table to the next,
// with counts as a 2-MP frame gives them.
const std::vector<Table>& Tables() {
    static const std::vector<Table> tables = [] {
        std::vector<Table> list(kTables);
        for (int t = 0; t < kTables; ++t)
            for (int row = 0; row < 4; ++row)
                for (int i = 0; i < 256; ++i) {
                    const double d = (i - 70.0 - 30 * row - 5 * t) / (25.0 + 3 * row);
                    const double ripple = 1 + 0.2 * std::sin(i * 0.7 + t + row);
                    list[t][row][i] = static_cast<float>(40000 * std::exp(-d * d) * ripple);
                }
        return list;
    }();
    return tables;
}

const float (*Rows(const Table& table))[256] {
    return reinterpret_cast<const float(*)[256]>(table.data());
}

CountingHistWidget& Widget() {
    static CountingHistWidget* widget = [] {
        EnsureApplication();
        auto* w = new CountingHistWidget;
        w->resize(kWidget.width, kWidget.height);
        w->setHistogramChannel(ZxHistWidget::Rgb);
        w->show();
        for (int i = 0; i < 10; ++i) QApplication::processEvents();
        return w;
    }();
    return *widget;
}

// One live step: the histogram arrives, the event loop paints it.
void LiveStep(int index) {
    Widget().setHistogram(Rows(Tables()[index % kTables]));
    QApplication::processEvents();
}

// The same curves as bare polygons, normalised as the widget does.
void DrawBareCurves(QImage& image, const Table& table) {
    double maximum = 0;
    for (int row = 0; row < 3; ++row)
        for (const float v : table[row]) maximum = std::max<double>(maximum, v);
    const int w = image.width(), h = image.height();
    QPainter painter(&image);
    const int axis = h - painter.fontMetrics().height();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(image.rect(), Qt::white);
    const QColor colours[3] = {QColor(255, 0, 0, 100), QColor(0, 255, 0, 100),
                               QColor(0, 0, 255, 100)};
    for (int row = 0; row < 3; ++row) {
        QPolygonF polygon;
        polygon.reserve(258);
        for (int i = 0; i < 256; ++i)
            polygon << QPointF(i * w / 255.0, (1.0f - float(table[row][i] / maximum)) * axis);
        polygon << QPointF(w, axis) << QPointF(0, axis);
        painter.setPen(colours[row]);
        painter.setBrush(colours[row]);
        painter.drawPolygon(polygon, Qt::OddEvenFill);
    }
}

VANDREL_ISP_BENCH(HistogramLive) {
    AddComparison(
        {"histogram set + repaint, RGB", "bare QPainter: the 3 filled curves", kWidget, 4.0},
        [](benchmark::State& state) {
            int index = 0;
            for (auto _ : state) LiveStep(index++);
        },
        [](benchmark::State& state) {
            EnsureApplication();
            QImage image(kWidget.width, kWidget.height, QImage::Format_ARGB32_Premultiplied);
            int index = 0;
            for (auto _ : state) {
                DrawBareCurves(image, Tables()[index++ % kTables]);
                benchmark::DoNotOptimize(image.constBits());
            }
        });

    // The figure the panel must keep: at 50 histograms a second the steps may
    // take at most 5 % of one core (1 ms each).
    AddReport("histogram at 50 Hz", [] {
        constexpr int kSteps = 2000;
        CountingHistWidget& widget = Widget();
        LiveStep(0);
        const long paintsBefore = widget.paints;
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < kSteps; ++i) LiveStep(i);
        const double seconds = timer.nsecsElapsed() / 1e9;
        const double perStep = seconds / kSteps;
        char line[256];
        std::snprintf(line, sizeof line,
                      "%d steps, %ld paints: %.3f ms a step, %.2f %% of one core at %.0f Hz "
                      "(target <= 5 %%, %.1f x under it)\n",
                      kSteps, widget.paints - paintsBefore, perStep * 1e3, perStep * kRateHz * 100,
                      kRateHz, 0.05 / (perStep * kRateHz));
        return std::string(line);
    });
}

}  // namespace
}  // namespace vandrel::bench
