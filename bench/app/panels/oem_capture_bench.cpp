// The Zavro capture panel's information line, refreshed every second: one
// showInfo with every watermark part chosen (two clock reads and formats,
// the three labels, the watermark emitted to a receiver), beside the two
// clock reads and formats alone. The panel is never destroyed here, so it
// writes nothing to the settings store.
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QString>

#include "bench_application.h"
#include "common/build_constants.h"
#include "common/map_loader.h"
#include "harness.h"
#include "panels/capture/oem_capture_panel_zavro.h"

namespace vandrel::bench {
namespace {

ZxOemCapturePanel_ZAVRO& Panel() {
    static ZxOemCapturePanel_ZAVRO* panel = [] {
        EnsureApplication();
        // The panel asks its texts of the translation table; empty ones do.
        if (!g_ml) static MapLoader texts;
        auto* made = new ZxOemCapturePanel_ZAVRO;
        made->startInfoTimer(false);
        const ZxOemCapturePanel_ZAVRO::Controls& ui = made->controls();
        for (auto* part : {ui.dateSwitch, ui.timeSwitch, ui.tempSwitch}) part->setChecked(true);
        static QString received;
        QObject::connect(made, &ZxCapturePanel::showWatermark,
                         [](const QString& text) { received = text; });
        return made;
    }();
    return *panel;
}

VANDREL_ISP_BENCH(OemInfoLine) {
    AddComparison(
        {"OEM information line (showInfo)", "2 clock reads + formats", {1, 1}, 0},
        [](benchmark::State& state) {
            ZxOemCapturePanel_ZAVRO& panel = Panel();
            for (auto _ : state) panel.showInfo();
        },
        [](benchmark::State& state) {
            for (auto _ : state) {
                QString date = QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd"));
                QString time = QDateTime::currentDateTime().toString(QStringLiteral("hh:mm:ss"));
                benchmark::DoNotOptimize(date.constData());
                benchmark::DoNotOptimize(time.constData());
            }
        });
}

}  // namespace
}  // namespace vandrel::bench
