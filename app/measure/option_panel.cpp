/*
 * Shows one checkable row per measurement column and exchanges the checks as a list of bools in
 * column order. The constructor fills the rows from getInfoList, so row numbers are column
 * numbers, and setStates and getStates rely on that.
 */
#include "measure/option_panel.h"

#include <QHBoxLayout>
#include <QListWidget>

#include "common/build_constants.h"
#include "common/map_loader.h"
#include "measure/shapes/measure_vocabulary.h"

namespace {

// Columns that are always shown.
bool isFixedColumn(const QString& text) {
    // The match is made on translated text, so it works only because the rows are filled from the
    // same map.
    return text == g_ml->value("ids_layer0") || text == g_ml->value("ids_lock") ||
           text == g_ml->value("ids_type");
}

}  // namespace

ZxOptionPanel::ZxOptionPanel(QWidget* parent) : QWidget(parent), m_list(new QListWidget) {
    m_list->setAlternatingRowColors(true);
    for (const QString& text : getInfoList(true)) {
        auto* item = new QListWidgetItem(text, m_list);
        // The page toggles the check itself on a click.
        item->setFlags(isFixedColumn(text) ? Qt::NoItemFlags : Qt::ItemIsEnabled);
        item->setCheckState(Qt::Checked);
    }
    connect(m_list, &QListWidget::itemClicked, this, &ZxOptionPanel::onItemClicked);
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(10);
    layout->addWidget(m_list);
}

void ZxOptionPanel::setStates(const QList<bool>& states) {
    // A list of another length is dropped whole, and the current checks stay as they are.
    if (states.size() != m_list->count()) return;
    for (int row = 0; row < m_list->count(); ++row)
        m_list->item(row)->setCheckState(states[row] ? Qt::Checked : Qt::Unchecked);
}

QList<bool> ZxOptionPanel::getStates() const {
    QList<bool> states;
    for (int row = 0; row < m_list->count(); ++row)
        states << (m_list->item(row)->checkState() == Qt::Checked);
    return states;
}

void ZxOptionPanel::onItemClicked(QListWidgetItem* item) {
    // Fixed columns were given no enabled flag, so a click leaves their check alone.
    if (!(item->flags() & Qt::ItemIsEnabled)) return;
    item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}
