/*
 * Shows a widget, grabs it as a pixmap and saves it in a folder that an environment variable can
 * override.
 */
#include "tests/app/support/screenshot_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace apptest {

QString screenshotDir(const QString& builtIn) {
    const QString dir = qEnvironmentVariableIsSet("VANDREL_SCREENSHOT_DIR")
                            ? qEnvironmentVariable("VANDREL_SCREENSHOT_DIR")
                            : builtIn;
    QDir().mkpath(dir);
    return dir;
}

QSize shoot(QWidget& widget, const char* name, const QString& builtInDir) {
    widget.show();
    // Several rounds, because handling one layout or paint event can post further ones.
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
    const QPixmap picture = widget.grab();
    const QString path = screenshotDir(builtInDir) + QLatin1Char('/') + QLatin1String(name);
    const bool saved = picture.save(path);
    EXPECT_TRUE(saved) << path.toStdString();
    // An invalid size marks the failed save, since EXPECT_TRUE lets the test run on.
    return saved ? picture.size() : QSize();
}

}  // namespace apptest
