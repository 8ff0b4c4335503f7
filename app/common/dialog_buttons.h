#pragma once
// The Cancel / OK row at the foot of the program's dialogs: right-aligned,
// Cancel first, Cancel rejecting the dialog. The caller connects OK, since
// each dialog checks its entries before it accepts.
class QDialog;
class QHBoxLayout;
class QPushButton;

struct CancelOkRow {
    QHBoxLayout* row;
    QPushButton* cancel;
    QPushButton* ok;
};

CancelOkRow makeCancelOkRow(QDialog& dialog);
