// What the measurement code asks of the main window beyond the resolution,
// the unit and the default pens: the current view's zoom, the translated
// texts and its message box.
#include "common/build_constants.h"
#include "common/map_loader.h"
#include "common/message_box.h"
#include "shell/main_window.h"
#include "views/view.h"

std::optional<double> MainWindow::viewScale() const {
    if (!m_curView) return std::nullopt;
    return m_curView->getScale();
}

QString MainWindow::measureText(const char* id) const {
    return g_ml ? g_ml->value(id) : QString();
}

QWidget* MainWindow::dialogParent() const {
    return const_cast<MainWindow*>(this);
}

std::optional<double> MainWindow::visibleImageWidth() const {
    if (!m_curView) return std::nullopt;
    return m_curView->getWidth2Image();
}

std::optional<QPointF> MainWindow::visibleImageCentre() const {
    if (!m_curView) return std::nullopt;
    return m_curView->getCenter2Image();
}

unsigned MainWindow::showMeasureMessage(const QString& text, unsigned buttons,
                                        unsigned defaultButton) {
    ZxMessageBox box(this, text, buttons, defaultButton);
    return box.display();
}
