// Camera errors and warnings become message boxes.
#include "camera/control/ctrl_panel.h"
#include "common/message_box.h"
#include "shell/main_window.h"
#include "shell/message_texts.h"

// Each handler turns a code into its text and shows it in a box with a single OK button; only the
// time-range warning first asks the control panel for its limits.
void MainWindow::handleError(eErrors code) {
    if (code < ErrorOpen || code > ErrorRecordEnded) return;  // no text, no box
    ZxMessageBox box(this, errorText(code), MsgOk, MsgOk);
    box.display();
}

void MainWindow::handleWarning(eWarnings code) {
    QString shortest;
    QString longest;
    if (code == WarningTimeRange) m_ctrlPanel->getTriggerTimeString(shortest, longest);
    ZxMessageBox box(this, warningText(code, shortest, longest), MsgOk, MsgOk);
    box.display();
}
