/*
 * Takes the program from its global settings and identity through the application object,
 * resources and camera libraries to the window and event loop. The window is built last because
 * its constructor reads the translation table. Locals are destroyed in reverse, so the window goes
 * before the translations, the loader and the application object.
 */
#include "shell/exe_main.h"

#include <QApplication>
#include <QScreen>
#include <cstdio>

#include "camera/base/lib_loader.h"
#include "common/build_constants.h"
#include "common/map_loader.h"
#include "shell/app_resources.h"
#include "shell/main_window.h"

// A 1920 by 1080 desktop gives (460, 140); 800 by 600 gives (-100, -100).
QPoint centredPosition(const QSize& desktop) {
    return QPoint((desktop.width() - 1000) / 2, (desktop.height() - 800) / 2);
}

void showMainWindow(MainWindow& window) {
    // Position and size come before the maximised state, so the window has a normal geometry to
    // return to.
    window.move(centredPosition(QGuiApplication::primaryScreen()->virtualSize()));
    window.resize(window.sizeHint());
    window.setWindowState(Qt::WindowMaximized);
    qApp->installEventFilter(&window);
    window.show();
}

int exe_main(int argc, char** argv) {
    g_langcnt = 19;
    g_zoomcnt = 13;
    QCoreApplication::setOrganizationName(QString::fromLatin1(get__APP_ORG_NAME()));
    QCoreApplication::setOrganizationDomain(QString::fromLatin1(get__APP_ORG_DOMAIN()));
    QCoreApplication::setApplicationName(QString::fromLatin1(get__APP_NAME()));
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication application(argc, argv);
    initAppResources();

    ZXLibLoader loader;
    if (!loader.initLoader()) {
        // No window, but one line that says which library is missing where.
        fprintf(stderr, "ostrivo: %s\n", qPrintable(loader.errorString()));
        return -1;
    }
    MapLoader translations;
    MainWindow window(nullptr);
    showMainWindow(window);
    return application.exec();
}
