// Exports the measurement table of an image view through the main window's
// CSV export, the file dialog answered with the given path, for
// check_export_csv.py to read back with Python's own CSV reader: names and a
// text holding commas, double quotes and line breaks, a hidden shape that
// stays out.
//   measure_export_sample <folder holding i18n/en.xml> <output.csv>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>

#include "common/map_loader.h"
#include "measure/measure_manager.h"
#include "shell/app_resources.h"
#include "shell/main_window.h"
#include "tests/app/support/placed_shapes.h"
#include "views/image_view.h"

namespace {

apptest::PlacedShape shape(int type, const char* name, QPointF at, bool visible = true) {
    apptest::PlacedShape s;
    s.type = type;
    s.name = QString::fromUtf8(name);
    s.position = at;
    s.visible = visible;
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: measure_export_sample <program folder> <output.csv>\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    initAppResources();
    MapLoader texts;
    texts.init(QStringLiteral("en"), QString::fromLocal8Bit(argv[1]));
    const QString output = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();

    MainWindow window(nullptr);
    ZxImageView* view = window.createImageView(false);
    window.addViewTab(view, QStringLiteral("specimen"), 640, 480, 0, true);
    ZxMeasureManager* manager = view->getMManager();
    apptest::addPlacedShape(*manager, shape(Rect, "Grain \"A\", left", {60, 45}));
    apptest::addPlacedShape(*manager, shape(Circle, "hidden, not exported", {1, 1}, false));
    apptest::addPlacedShape(*manager, shape(Point, "two\nlines", {30, 40}));
    apptest::PlacedShape note = shape(Text, "T1", {12.5, 3});
    note.text = QStringLiteral("said \"stop\",\r\nthen left");
    apptest::addPlacedShape(*manager, note);

    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!files) return;
        answer.stop();
        files->selectFile(output);
        QMetaObject::invokeMethod(files, "accept", Qt::QueuedConnection);
    });
    answer.start(5);
    window.onExportClicked();
    if (!QFileInfo::exists(output)) {
        fprintf(stderr, "measure_export_sample: %s was not written\n", qPrintable(output));
        return 1;
    }
    return 0;
}
