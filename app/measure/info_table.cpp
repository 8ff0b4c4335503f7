#include "measure/info_table.h"

#include <QHeaderView>
#include <QMouseEvent>

#include "measure/measure_item.h"

InfoTable::InfoTable(const QStringList& labels, const bool& horizontal, QWidget* parent)
    : QTableWidget(parent), m_clickTimer(this) {
    clear();
    if (horizontal) {
        setColumnCount(labels.size());
        setHorizontalHeaderLabels(labels);
        horizontalHeader()->setFrameShape(QFrame::NoFrame);
        horizontalHeader()->setHighlightSections(false);
        verticalHeader()->hide();
    } else {
        setRowCount(labels.size());
        setVerticalHeaderLabels(labels);
        verticalHeader()->setFrameShape(QFrame::NoFrame);
        verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
        verticalHeader()->setHighlightSections(false);
        verticalHeader()->setDefaultSectionSize(26);
        horizontalHeader()->hide();
        horizontalHeader()->setStretchLastSection(true);
    }
    setShowGrid(!horizontal);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_clickTimer.setSingleShot(true);
    connect(&m_clickTimer, &QTimer::timeout, this, &InfoTable::onSingleClicked);
}

void InfoTable::mousePressEvent(QMouseEvent* event) {
    m_pressPos = event->pos();
    m_pressIndex = indexAt(m_pressPos);
    if (!m_pressIndex.isValid()) {
        setCurrentCell(-1, -1);
        return;
    }
    if (event->button() == Qt::LeftButton) m_clickTimer.start(m_clickInterval);
}

void InfoTable::mouseDoubleClickEvent(QMouseEvent* /*event*/) {
    m_clickTimer.stop();
    setCurrentIndex(m_pressIndex);
    emit tableCellDoubleClicked(m_pressIndex);
}

void InfoTable::onSingleClicked() {
    m_clickTimer.stop();
    if (m_pressIndex.isValid() && m_pressIndex.row() == currentRow()) {
        auto* cell =
            qobject_cast<ZxMeasureItem*>(cellWidget(m_pressIndex.row(), m_pressIndex.column()));
        if (cell) cell->beginEdit(m_pressPos - visualRect(m_pressIndex).topLeft());
    } else {
        setCurrentIndex(m_pressIndex);
    }
    emit tableCellSingleClicked(m_pressIndex);
}
