#pragma once
// The ground the program's benchmarks stand on, made once and kept until the
// program ends (Qt's own statics are gone by the time static destructors
// would run): the application on the offscreen platform unless another is
// chosen, and for the camera benchmarks the program's libraries, texts and
// main window.
#include <QApplication>
#include <QString>
#include <string>

#include "camera/base/lib_loader.h"
#include "common/build_constants.h"
#include "common/map_loader.h"
#include "shell/app_resources.h"
#include "shell/main_window.h"

namespace vandrel::bench {

// The application, or the one another benchmark made.
inline void EnsureApplication(const char* programName = "bench_app") {
    if (QCoreApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static std::string name = programName;
    static int argc = 1;
    static char* argv[] = {name.data(), nullptr};
    new QApplication(argc, argv);
}

// The application with the resources, both libraries bound by name from the
// program's folder, and the English texts.
inline void EnsureProgramGround(const char* programName) {
    static const bool ready = [programName] {
        EnsureApplication(programName);
        initAppResources();
        g_langcnt = 19;
        g_zoomcnt = 13;
        static ZXLibLoader loader;
        if (!loader.initLoader()) qFatal("%s", qPrintable(loader.errorString()));
        static MapLoader texts;
        texts.init(QStringLiteral("en"), QCoreApplication::applicationDirPath());
        return true;
    }();
    (void)ready;
}

// The program's ground and its main window, shown at 1000 x 800.
inline MainWindow& BenchMainWindow(const char* programName) {
    static MainWindow* window = [programName] {
        EnsureProgramGround(programName);
        auto* w = new MainWindow(nullptr);
        w->resize(1000, 800);
        w->show();
        return w;
    }();
    return *window;
}

}  // namespace vandrel::bench
