#include "measure/calib_manager_panel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "shell/build_constants.h"
#include "shell/map_loader.h"

ZxCalibManagerPanel::ZxCalibManagerPanel(QWidget* parent)
    : QWidget(parent), m_table(new QTableWidget(0, 3)) {
    m_table->setHorizontalHeaderLabels(
        {g_ml->value("ids_beilv"), g_ml->value("ids_res"), g_ml->value("ids_unit")});
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->setVisible(false);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto* deleteButton = new QPushButton(g_ml->value("ids_del"));
    auto* clearButton = new QPushButton(g_ml->value("ids_reset"));
    connect(deleteButton, &QPushButton::clicked, this, &ZxCalibManagerPanel::onDeleteClicked);
    connect(clearButton, &QPushButton::clicked, this, &ZxCalibManagerPanel::onClearClicked);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(deleteButton);
    buttons->addWidget(clearButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addLayout(buttons);
}

void ZxCalibManagerPanel::setCalibrations(const QList<Calibration>& calibrations) {
    m_calibrations = calibrations;
    fillTable();
}

void ZxCalibManagerPanel::onDeleteClicked() {
    const int row = m_table->currentRow();
    if (row < 0 || row >= m_calibrations.size()) return;
    m_calibrations.removeAt(row);
    fillTable();
}

void ZxCalibManagerPanel::onClearClicked() {
    m_calibrations.clear();
    fillTable();
}

void ZxCalibManagerPanel::fillTable() {
    m_table->setRowCount(m_calibrations.size());
    for (int row = 0; row < m_calibrations.size(); ++row) {
        const Calibration& calibration = m_calibrations[row];
        m_table->setItem(row, 0, new QTableWidgetItem(calibration.magnification));
        m_table->setItem(row, 1, new QTableWidgetItem(QString::number(calibration.resolution)));
        m_table->setItem(row, 2, new QTableWidgetItem(QString::number(calibration.unit)));
    }
}
