// The desktop program's test programs start like the program: identity,
// application object, both libraries bound from the program's folder, the
// English translation table; then the tests run.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>
#include <opencv2/core.hpp>

#include "camera/base/lib_loader.h"
#include "common/build_constants.h"
#include "common/map_loader.h"
#include "shell/app_resources.h"

int main(int argc, char** argv) {
#if defined(__SANITIZE_THREAD__)
    // OpenCV's worker pool is not built with ThreadSanitizer; under it OpenCV
    // works on the calling threads, where the engines' own joins order the work.
    cv::setNumThreads(1);
#endif
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    g_langcnt = 19;
    g_zoomcnt = 13;
    QCoreApplication::setOrganizationName(QString::fromLatin1(get__APP_ORG_NAME()));
    QCoreApplication::setApplicationName(QString::fromLatin1(get__APP_NAME()));
    QApplication application(argc, argv);
    // Tests close windows without an event loop; closing the last one must
    // not post a quit that would end a later dialog's loop.
    application.setQuitOnLastWindowClosed(false);
    initAppResources();
    ZXLibLoader loader;
    if (!loader.initLoader()) {
        fprintf(stderr, "test: %s\n", qPrintable(loader.errorString()));
        return 1;
    }
    MapLoader translations;
    translations.init(QStringLiteral("en"), QCoreApplication::applicationDirPath());
    return RUN_ALL_TESTS();
}
