#pragma once
// Every modal dialog of the measurement code runs through one runner: the
// dialog's own event loop in the program, an answer given in place by a
// test, so that tests need no timers to close a dialog.
#include <functional>

class QDialog;

// Runs the dialog and answers its result code (QDialog::Accepted or
// QDialog::Rejected).
using DialogRunner = std::function<int(QDialog&)>;

// Runs the dialog through the runner in force.
int runMeasureDialog(QDialog& dialog);
// Installs a runner (an empty one goes back to QDialog::exec) and returns
// the one installed before.
DialogRunner setMeasureDialogRunner(DialogRunner runner);
