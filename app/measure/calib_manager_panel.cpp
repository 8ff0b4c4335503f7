/*
 * Shows a list of calibrations in a two-column table and lets the user edit, delete or clear them.
 * Row i of the table stands for m_calibrations[i], and each method that changes one side changes
 * the other in the same call. Edit and Delete act on the table's current row, checked against the
 * list before it is used as an index.
 */
#include "measure/calib_manager_panel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "common/build_constants.h"
#include "common/map_loader.h"
#include "common/message_box.h"
#include "measure/calib_edit_dlg.h"
#include "measure/dialog_runner.h"

ZxCalibManagerPanel::ZxCalibManagerPanel(QWidget* parent)
    : QWidget(parent),
      m_table(new QTableWidget(0, 2)),
      m_editButton(new QPushButton(g_ml->value("ids_edit"))),
      m_deleteButton(new QPushButton(g_ml->value("ids_del"))),
      m_clearButton(new QPushButton(g_ml->value("IDD_MAG.cla"))) {
    m_table->setHorizontalHeaderLabels({g_ml->value("ids_name"), g_ml->value("ids_res")});
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->horizontalHeader()->setHighlightSections(false);
    m_table->verticalHeader()->setDefaultSectionSize(20);
    m_table->verticalHeader()->setVisible(false);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    // Typing into a cell would change the table but not m_calibrations, so cells are locked and a
    // double click opens the edit dialog instead.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Edit and Delete need a current row, so they start disabled until onItemClicked turns them
    // on.
    m_editButton->setEnabled(false);
    m_deleteButton->setEnabled(false);

    auto* column = new QVBoxLayout;
    column->setSpacing(10);
    column->addWidget(m_editButton);
    column->addWidget(m_deleteButton);
    column->addWidget(m_clearButton);
    column->addStretch();
    // The table and buttons were made without a parent; laying them out on this panel makes it
    // their owner.
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(10);
    layout->addWidget(m_table);
    layout->addLayout(column);

    connect(m_table, &QTableWidget::itemClicked, this, &ZxCalibManagerPanel::onItemClicked);
    connect(m_table, &QTableWidget::itemDoubleClicked, this,
            &ZxCalibManagerPanel::onItemDoubleClicked);
    connect(m_editButton, &QPushButton::clicked, this, &ZxCalibManagerPanel::onEditBtnClicked);
    connect(m_deleteButton, &QPushButton::clicked, this, &ZxCalibManagerPanel::onDeleteBtnClicked);
    connect(m_clearButton, &QPushButton::clicked, this, &ZxCalibManagerPanel::onClearBtnClicked);
}

void ZxCalibManagerPanel::setCalibrations(const QList<Calibration>& list) {
    // Dropping all rows first deletes the old items and the old current cell, so nothing of the
    // previous list remains.
    m_table->setRowCount(0);
    m_clearButton->setEnabled(!list.isEmpty());
    m_calibrations = list;
    m_table->setRowCount(m_calibrations.size());
    for (int row = 0; row < m_calibrations.size(); ++row) showRow(row);
    if (!m_calibrations.isEmpty()) {
        // Selecting an item marks that one cell, so both columns are set to highlight the whole
        // last row. It does not move the current cell, which is what editing and deleting go by.
        for (int c = 0; c < 2; ++c) m_table->item(m_calibrations.size() - 1, c)->setSelected(true);
    }
}

// The row must already exist in both the table and the list. setItem takes ownership and deletes
// the item it replaces, so the same code serves the first fill and the refresh after an edit.
// Rounding to two decimals affects the display only; the list keeps the full value.
void ZxCalibManagerPanel::showRow(int row) {
    const Calibration& calibration = m_calibrations[row];
    const QString texts[2] = {calibration.magnification,
                              QString::number(calibration.resolution, 'f', 2)};
    for (int c = 0; c < 2; ++c) {
        auto* item = new QTableWidgetItem(texts[c]);
        item->setTextAlignment(Qt::AlignCenter);
        m_table->setItem(row, c, item);
    }
}

void ZxCalibManagerPanel::onItemClicked(QTableWidgetItem*) {
    m_editButton->setEnabled(true);
    m_deleteButton->setEnabled(true);
}

void ZxCalibManagerPanel::onItemDoubleClicked(QTableWidgetItem*) {
    editCalibration();
}

void ZxCalibManagerPanel::onEditBtnClicked() {
    editCalibration();
}

void ZxCalibManagerPanel::editCalibration() {
    const int row = m_table->currentRow();
    // currentRow() is -1 when no cell is current.
    if (row < 0 || row >= m_calibrations.size()) return;
    // The dialog works on a copy and gets the whole list for its check of duplicate names; the
    // entry changes only after acceptance.
    ZxCalibEditDlg dialog(m_calibrations[row], m_calibrations, this);
    if (runMeasureDialog(dialog) != QDialog::Accepted) return;
    m_calibrations[row] = dialog.getCalibration();
    showRow(row);
}

void ZxCalibManagerPanel::onDeleteBtnClicked() {
    ZxMessageBox box(this, g_ml->value("ids_deleteitem"), MsgOk | MsgCancel, MsgOk);
    if (box.display() != MsgOk) return;
    const int row = m_table->currentRow();
    if (row >= 0 && row < m_calibrations.size()) {
        m_calibrations.removeAt(row);
        // Both removals move later entries up by one, which keeps the indexes matched: after row 1
        // of 3 goes, the former row 2 is row 1 in the table and in the list.
        m_table->removeRow(row);
    }
    m_clearButton->setEnabled(!m_calibrations.isEmpty());
}

void ZxCalibManagerPanel::onClearBtnClicked() {
    ZxMessageBox box(this, g_ml->value("ids_deleteallitem"), MsgOk | MsgCancel, MsgOk);
    if (box.display() != MsgOk) return;
    m_calibrations.clear();
    m_table->setRowCount(0);
}
