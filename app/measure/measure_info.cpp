#include "measure/measure_info.h"

#include <QHeaderView>
#include <QKeyEvent>

#include "measure/measure_vocabulary.h"

ZxMeasureInfo::ZxMeasureInfo() {
    const QStringList columns = getInfoList(true);
    setColumnCount(columns.size());
    setHorizontalHeaderLabels(columns);
    verticalHeader()->setVisible(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
}

void ZxMeasureInfo::setShapeItemStates(const QList<bool>& states) {
    if (states.size() != columnCount()) return;
    for (int column = 0; column < columnCount(); ++column) setColumnHidden(column, !states[column]);
}

void ZxMeasureInfo::rmShapeItem(const int& row) {
    if (row == -1) {
        setRowCount(0);
    } else if (row >= 0 && row < rowCount()) {
        removeRow(row);
    }
}

void ZxMeasureInfo::handleKeyPressEvent(QKeyEvent* event, bool /*fromWindow*/) {
    switch (event->key()) {
        case Qt::Key_Control:
            m_control = true;
            break;
        case Qt::Key_Shift:
            m_shift = true;
            break;
        case Qt::Key_A:
            if (m_control) selectAll();
            break;
        case Qt::Key_Escape:
            clearSelection();
            break;
        default:
            break;
    }
}

void ZxMeasureInfo::handleKeyReleaseEvent(QKeyEvent* /*event*/) {
    m_control = false;
    m_shift = false;
}
