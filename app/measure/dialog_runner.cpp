/*
 * Holds the one runner in a function-local static, built on first use; while it is empty, dialogs
 * run their own exec().
 */
#include "measure/dialog_runner.h"

#include <QDialog>
#include <utility>

namespace {

DialogRunner& installedRunner() {
    static DialogRunner runner;
    return runner;
}

}  // namespace

int runMeasureDialog(QDialog& dialog) {
    const DialogRunner& runner = installedRunner();
    return runner ? runner(dialog) : dialog.exec();
}

DialogRunner setMeasureDialogRunner(DialogRunner runner) {
    return std::exchange(installedRunner(), std::move(runner));
}
