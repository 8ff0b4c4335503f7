// What the main window does with events: the program-wide filter that keeps
// the dock sizes, the measurement keys and tools, and closing.
#include <QCloseEvent>
#include <QDockWidget>
#include <QKeyEvent>
#include <iterator>

#include "camera/base/lib_loader.h"
#include "common/build_constants.h"
#include "common/map_loader.h"
#include "common/message_box.h"
#include "measure/measure_info.h"
#include "measure/measure_manager.h"
#include "shell/main_window.h"
#include "shell/tab_widget.h"
#include "views/view.h"

namespace {

// The measurement mode of each drawing tool, by tool 0 to 23.
constexpr eMMode kToolModes[] = {
    ModeSelect,        ModePoint,       ModeAngle,     ModeAngle4Pt,  ModeArrow,
    ModeArbLine,       ModeHLine,       ModeVLine,     ModeParallel,  ModeTwoParallels,
    ModeVertical,      ModeVertical4Pt, ModeArc,       ModeCurve,     ModeRect,
    ModeEllipse,       ModeCircle,      ModeCircle2Pt, ModeCircle3Pt, ModeTwoCircles,
    ModeTwoCircles3Pt, ModeAnnulus,     ModePolygon,   ModeText,
};

struct KeyMove {
    int key;
    eDirection direction;
};

constexpr KeyMove kKeyMoves[] = {
    {Qt::Key_Left, DirLeft},
    {Qt::Key_Right, DirRight},
    {Qt::Key_Up, DirUp},
    {Qt::Key_Down, DirDown},
};

}  // namespace

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // Both button states are noted before the filter on the next lines, because the press that
    // starts a splitter drag goes to some other object than m_tabWidget. Every path returns false,
    // so the filter only watches and no event is held back.
    if (event->type() == QEvent::MouseButtonRelease) m_mousePressed = false;
    if (event->type() == QEvent::MouseButtonPress) m_mousePressed = true;
    if (event->type() != QEvent::Resize || watched != m_tabWidget) return false;
    // A width dragged to 320 is stored, and a later resize with no button down sets the dock to
    // 320 again.
    if (m_mousePressed) {
        // The user drags a dock splitter: remember what the docks became.
        if (m_ctrlDock->isVisible()) m_panelWidth = m_ctrlDock->width();
        if (m_measureDock->isVisible()) m_measureDockHeight = m_measureDock->height();
    } else {
        // The layout changed for another reason: give the docks their sizes back.
        if (m_panelWidth != 0) resizeDocks({m_ctrlDock}, {m_panelWidth}, Qt::Horizontal);
        // Zero means that no height has been remembered yet, so the layout's own is kept.
        if (m_measureDockHeight != 0)
            resizeDocks({m_measureDock}, {m_measureDockHeight}, Qt::Vertical);
    }
    return false;
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    // A key handled here does not reach the measurement table.
    if (handleKeyEvent(event->key())) {
        event->accept();
        return;
    }
    m_measureInfo->handleKeyPressEvent(event, false);
}

void MainWindow::keyReleaseEvent(QKeyEvent* event) {
    m_measureInfo->handleKeyReleaseEvent(event);
}

bool MainWindow::handleKeyEvent(int key) {
    if (key == Qt::Key_Backspace) {
        // Takes the same route as the delete tool, so the key asks for confirmation too.
        onShapeClicked(ActDelete);
        return true;
    }
    for (const KeyMove& move : kKeyMoves) {
        if (key != move.key) continue;
        // Swallowed even without a view.
        ZxMeasureManager* manager = m_curView ? m_curView->getMManager() : nullptr;
        // The second argument is the same step of 1 that the move tools use.
        if (manager) manager->move(move.direction, 1);
        return true;
    }
    return false;
}

void MainWindow::onShapeClicked(eActType act) {
    ZxMeasureManager* manager = m_curView ? m_curView->getMManager() : nullptr;
    if (!manager) return;
    // Tools count from 0 and index the table directly, so its order must match eActType. The bound
    // comes from the table's size and grows with it.
    if (act >= 0 && act < static_cast<int>(std::size(kToolModes))) {
        manager->setMeasureMode(kToolModes[act]);
    } else if (act >= ActMoveLeft && act <= ActMoveDown) {
        // The offset from ActMoveLeft is added to DirLeft, which works only while both enums list
        // the directions in the same order.
        manager->move(static_cast<eDirection>(act - ActMoveLeft + DirLeft), 1);
    } else if (act == ActDelete) {
        ZxMessageBox box(this, g_ml->value("ids_deleteitem"), MsgOk | MsgCancel, MsgOk);
        if (box.display() == MsgOk) manager->rmShape();
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The tabs can refuse to close. This is asked first, because a window that stays open still
    // needs the library that is finalised below.
    if (!m_tabWidget->closeAll(-1)) {
        event->ignore();
        return;
    }
    event->accept();
    saveSettings();
    if (g_lib) g_lib->nam_Fini();
    QMainWindow::closeEvent(event);
}

bool MainWindow::nativeEvent(const QByteArray& /*eventType*/, void* /*message*/, long* /*result*/) {
    // False leaves each native message to Qt's normal handling.
    return false;
}
