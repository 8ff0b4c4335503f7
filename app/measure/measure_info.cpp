#include "measure/measure_info.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <algorithm>

#include "measure/measure_vocabulary.h"

namespace {

QString pointText(const QPointF& p) {
    return QStringLiteral("(%1, %2)").arg(p.x(), 0, 'f', 2).arg(p.y(), 0, 'f', 2);
}

}  // namespace

ZxMeasureInfo::ZxMeasureInfo() {
    const QStringList columns = getInfoList(true);
    setColumnCount(columns.size());
    setHorizontalHeaderLabels(columns);
    verticalHeader()->setVisible(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::MultiSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(this, &QTableWidget::cellClicked, this, &ZxMeasureInfo::onCellClicked);
}

void ZxMeasureInfo::setShapeItemStates(const QList<bool>& states) {
    if (states.size() != columnCount()) return;
    for (int column = 0; column < columnCount(); ++column) setColumnHidden(column, !states[column]);
}

void ZxMeasureInfo::fillRow(int row, const tagShapeItem& item) {
    const QStringList words = getInfoList(false);
    const auto put = [&](const char* word, const QString& text) {
        const int column = words.indexOf(QLatin1String(word));
        if (column >= 0) setItem(row, column, new QTableWidgetItem(text));
    };
    put("Visible", item.visible ? QStringLiteral("\u2713") : QString());
    put("Lock", item.lock ? QStringLiteral("\u2713") : QString());
    put("Type", typeToString(static_cast<eShapeType>(item.type)));
    put("Name", item.name);
    put("Text", item.text);
    put("Center", item.center.isNull() ? QString() : pointText(item.center));
}

void ZxMeasureInfo::addShapeItem(const tagShapeItem& item) {
    const int row = item.index >= 0 && item.index <= m_rows.size() ? item.index : m_rows.size();
    m_rows.insert(row, item);
    insertRow(row);
    fillRow(row, item);
}

void ZxMeasureInfo::updateShapeItem(const tagShapeItem& item) {
    if (item.index < 0 || item.index >= m_rows.size()) return;
    m_rows[item.index] = item;
    fillRow(item.index, item);
}

void ZxMeasureInfo::rmShapeItem(const int& row) {
    if (row == -1) {
        m_rows.clear();
        m_chosen.clear();
        setRowCount(0);
    } else if (row >= 0 && row < m_rows.size()) {
        m_rows.removeAt(row);
        removeRow(row);
        QSet<int> chosen;
        for (int r : m_chosen)
            if (r != row) chosen.insert(r > row ? r - 1 : r);
        m_chosen = chosen;
    }
}

tagShapeItem ZxMeasureInfo::getShapeItem(int row) const {
    return row >= 0 && row < m_rows.size() ? m_rows[row] : tagShapeItem();
}

void ZxMeasureInfo::choseShapeItem(const int& row, bool alone) {
    if (row < 0 || row >= m_rows.size()) return;
    if (alone) {
        m_chosen.clear();
        clearSelection();
        setCurrentCell(row, 0, QItemSelectionModel::NoUpdate);
    }
    m_chosen.insert(row);
    selectRow(row);
}

void ZxMeasureInfo::choseAllShapes(bool post) {
    for (int row = 0; row < m_rows.size(); ++row) m_chosen.insert(row);
    selectAll();
    if (post) emit postTableMsg(MsgItemRange, m_rows.size() << 16);
}

void ZxMeasureInfo::cancelChose(bool post) {
    m_chosen.clear();
    clearSelection();
    if (post) emit postTableMsg(MsgItemRange, -1);
}

QList<int> ZxMeasureInfo::chosenRows() const {
    QList<int> rows = m_chosen.values();
    std::sort(rows.begin(), rows.end());
    return rows;
}

void ZxMeasureInfo::onCellClicked(int row) {
    const bool add = m_control;
    choseShapeItem(row, !add);
    emit postTableMsg(add ? MsgItemToggled : MsgCurrentChanged, row);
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
            if (m_control) choseAllShapes(true);
            break;
        case Qt::Key_Escape:
            cancelChose(true);
            break;
        default:
            break;
    }
}

void ZxMeasureInfo::handleKeyReleaseEvent(QKeyEvent* /*event*/) {
    m_control = false;
    m_shift = false;
}
