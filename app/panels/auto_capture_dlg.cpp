/*
 * Stacks an interval box, a count box and a save page above ok and cancel. Save parameters pass
 * straight through to the page, while the two numbers are read from their boxes on request, so the
 * getters answer at any time and not just after ok.
 */
#include "panels/auto_capture_dlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "panels/save_panel.h"
#include "shell/build_constants.h"
#include "shell/map_loader.h"

ZxAutoCaptureDlg::ZxAutoCaptureDlg(QWidget* parent)
    : QDialog(parent),
      m_savePanel(new ZxSavePanel(false)),
      m_interval(new QSpinBox),
      m_number(new QSpinBox) {
    setWindowTitle(g_ml->value("ids_videostarttimelapse"));
    m_interval->setRange(1, 3600);
    m_interval->setValue(5);
    // A spin box ends at 99 by default, so larger counts need this range.
    m_number->setRange(1, 9999);
    m_number->setValue(10);
    auto* boxes = new QFormLayout;
    boxes->addRow(g_ml->value("ids_capspan"), m_interval);
    boxes->addRow(g_ml->value("ids_capnum"), m_number);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // Replaces the captions alone; the buttons keep their roles, so accepted and rejected still
    // fire.
    buttons->button(QDialogButtonBox::Ok)->setText(g_ml->value("ids_ok"));
    buttons->button(QDialogButtonBox::Cancel)->setText(g_ml->value("ids_cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(boxes);
    // The page was made without a parent; the layout makes the dialog its owner.
    layout->addWidget(m_savePanel);
    layout->addWidget(buttons);
}

void ZxAutoCaptureDlg::setParams(SSParam params) {
    m_savePanel->setParams(params);
}

int ZxAutoCaptureDlg::interval() const {
    return m_interval->value();
}
int ZxAutoCaptureDlg::number() const {
    return m_number->value();
}
