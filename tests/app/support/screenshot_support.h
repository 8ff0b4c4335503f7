#pragma once
// Pictures of widgets for a person to look at, written to the build's
// screenshots folder (or VANDREL_SCREENSHOT_DIR); under Xvfb with
// QT_QPA_PLATFORM=xcb they show the real X rendering.
#include <QSize>
#include <QString>

class QWidget;

namespace apptest {

// The folder, made when missing.
QString screenshotDir(const QString& builtIn);
// Shows the widget, lets it lay out and paint, and saves it as `name` (a
// test failure when it cannot); the picture's size.
QSize shoot(QWidget& widget, const char* name, const QString& builtInDir);

}  // namespace apptest

// The folder the build names for the test program.
#define APPTEST_SHOOT(widget, name) \
    apptest::shoot((widget), (name), QStringLiteral(VANDREL_SCREENSHOT_DIR))
