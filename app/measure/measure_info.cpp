#include "measure/measure_info.h"

#include <QHBoxLayout>
#include <QItemSelection>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTimer>
#include <cmath>

#include "measure/dialog_runner.h"
#include "measure/info_dialog.h"
#include "measure/info_table.h"
#include "measure/measure_item.h"
#include "measure/multi_keys.h"
#include "measure/shapes/measure_env.h"
#include "measure/shapes/measure_vocabulary.h"
#include "measure/shapes/shape.h"

int g_iMulti = 0;

namespace {

constexpr int kColumns = 19;

bool isZero(const QPointF& p) {
    return p.x() == 0 && p.y() == 0;
}

bool samePoint(const QPointF& a, const QPointF& b) {
    return std::abs(a.x() - b.x()) <= 1e-12 && std::abs(a.y() - b.y()) <= 1e-12;
}

bool sameMeasure(double a, double b) {
    return std::abs(a - b) < 1e-6;
}

// Each coordinate kept inside the image, in the unit the rows are in.
QPointF clampToImage(const QPointF& p) {
    const double resolution = measureEnv().getResolution();
    const double r = resolution > 0 ? px2UnitRatio(resolution, measureEnv().getUnit()) : 1.0;
    return QPointF(qBound(0.0, p.x(), ZxShape::m_fW * r), qBound(0.0, p.y(), ZxShape::m_fH * r));
}

// Whether the cell of a column can be edited for the row.
bool editableCell(int column, const tagShapeItem& item) {
    switch (column) {
        case 2:
            return false;
        case 5:
            return !item.text.isNull();
        case 6:
            return !isZero(item.center);
        case 7:
            return !isZero(item.start);
        case 8:
            return !isZero(item.end);
        default:
            return column < 9 || column > 15;
    }
}

}  // namespace

bool tagShapeItem::operator==(const tagShapeItem& o) const {
    return visible == o.visible && lock == o.lock && type == o.type && name == o.name &&
           color == o.color && penWidth == o.penWidth && penStyle == o.penStyle &&
           shapeLabel == o.shapeLabel && showLabel == o.showLabel && text == o.text &&
           samePoint(center, o.center) && samePoint(start, o.start) && samePoint(end, o.end) &&
           sameMeasure(length, o.length) && sameMeasure(angle, o.angle) &&
           sameMeasure(diameter, o.diameter) && sameMeasure(perimeter, o.perimeter) &&
           sameMeasure(area, o.area) && sameMeasure(distance, o.distance) &&
           sameMeasure(width, o.width);
}

ZxMeasureInfo::ZxMeasureInfo(QWidget* parent) : QWidget(parent) {
    m_columns = getInfoList(true);
    m_table = new InfoTable(m_columns, true, nullptr);
    m_dialog = new InfoDialog(this);
    // Each column as wide as its cells need at least.
    for (int i = 0; i < m_columns.size(); ++i)
        m_table->setColumnWidth(i, ZxMeasureItem::minimumWidthOf(itemType(m_columns[i])));
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(5);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(m_table);
    connect(m_table, &InfoTable::tableCellSingleClicked, this, &ZxMeasureInfo::onCellSingleClicked);
    connect(m_table, &InfoTable::tableCellDoubleClicked, this, &ZxMeasureInfo::onCellDoubleClicked);
}

ZxMeasureItem* ZxMeasureInfo::cell(int row, int column) const {
    return qobject_cast<ZxMeasureItem*>(m_table->cellWidget(row, column));
}

void ZxMeasureInfo::addShapeItem(const tagShapeItem& item) {
    const int row = item.index >= 0 && item.index < m_rows.size() ? item.index : m_rows.size();
    m_rows.insert(row, item);
    m_table->insertRow(row);
    for (int i = 0; i < m_columns.size(); ++i)
        m_table->setCellWidget(row, i, new ZxMeasureItem(itemType(m_columns[i]), nullptr));
    fillTableItems(row, 0, item);
    // Only the new row is measured, and resized only when it must be: every
    // resize lays out the cell widgets of all rows again.
    int height = 0;
    for (int i = 0; i < m_columns.size(); ++i)
        height = qMax(height, m_table->cellWidget(row, i)->sizeHint().height());
    if (height > 0 && height != m_table->rowHeight(row)) m_table->setRowHeight(row, height);
    // Scrolling lays out every row's cells: once for the rows added in one go.
    if (!m_scrollPending) {
        m_scrollPending = true;
        QTimer::singleShot(0, this, [this] {
            m_scrollPending = false;
            m_table->scrollToBottom();
        });
    }
}

void ZxMeasureInfo::fillTableItems(const int& row, const int& firstColumn,
                                   const tagShapeItem& item) {
    QList<ZxMeasureItem*> cells;
    for (int i = 0; i < kColumns; ++i) {
        ZxMeasureItem* c = cell(row, firstColumn + i);
        if (c)
            disconnect(c, &ZxMeasureItem::contentChanged, this, &ZxMeasureInfo::onContentChanged);
        cells.append(c);
    }
    const auto at = [&](int column) { return cells[column]; };
    for (int column = 0; column < kColumns; ++column)
        if (at(column)) at(column)->setEditable(editableCell(column, item));
    if (at(0)) at(0)->setContent(item.visible);
    if (at(1)) at(1)->setContent(item.lock);
    if (at(2)) at(2)->setContent(typeToString(static_cast<eShapeType>(item.type)));
    if (at(3)) at(3)->setContent(item.name);
    if (at(4)) {
        at(4)->setLabelContent(item.shapeLabel);
        at(4)->setContent(item.showLabel);
    }
    if (at(5)) at(5)->setContent(item.text);
    if (at(6)) at(6)->setContent(item.center);
    if (at(7)) at(7)->setContent(item.start);
    if (at(8)) at(8)->setContent(item.end);
    const double measures[] = {item.diameter, item.perimeter, item.area, item.length,
                               item.angle,    item.distance,  item.width};
    for (int i = 0; i < 7; ++i)
        if (at(9 + i)) at(9 + i)->setContent(measures[i]);
    if (at(16)) at(16)->setContent(item.penWidth);
    if (at(17)) at(17)->setContent(item.color);
    if (at(18)) at(18)->setContent(static_cast<ePenStyle>(item.penStyle));
    for (ZxMeasureItem* c : cells) {
        if (!c) continue;
        c->setLock(item.lock);
        connect(c, &ZxMeasureItem::contentChanged, this, &ZxMeasureInfo::onContentChanged);
    }
}

void ZxMeasureInfo::updateShapeItem(const tagShapeItem& item) {
    if (item.index < 0 || item.index >= m_rows.size()) return;
    m_rows[item.index] = item;
    fillTableItems(item.index, 0, item);
}

void ZxMeasureInfo::rmShapeItem(const int& row) {
    if (row >= 0) {
        if (row >= m_rows.size()) return;
        m_rows.removeAt(row);
        m_table->removeRow(row);
        return;
    }
    for (int r = m_rows.size() - 1; r >= 0; --r) {
        m_rows.removeAt(r);
        m_table->removeRow(r);
    }
}

void ZxMeasureInfo::rmShapeItem(const int& first, const int& last) {
    const int low = qMax(0, qMin(first, last));
    const int high = qMin(qMax(first, last), m_rows.size() - 1);
    for (int r = high; r >= low; --r) rmShapeItem(r);
}

void ZxMeasureInfo::choseShapeItem(const int& row, bool single) {
    if (row < 0) return;
    if (single) {
        m_chosenRows.clear();
        const int column = m_table->currentColumn();
        m_table->setCurrentCell(row, column < 0 ? 0 : column);
        m_chosenRows.append(row);
        return;
    }
    addItem2List(row, false);
    updateChoosenList(true);
}

void ZxMeasureInfo::addItem2List(const int& row, bool clearFirst) {
    if (clearFirst) m_chosenRows.clear();
    if (m_chosenRows.contains(row))
        m_chosenRows.removeAll(row);
    else
        m_chosenRows.append(row);
}

void ZxMeasureInfo::addItem2List(const int& first, const int& last) {
    m_chosenRows.clear();
    if (first == -1 || last == -1) return;
    const int high = qMin(qMax(first, last), m_rows.size() - 1);
    for (int r = qMin(first, last); r <= high; ++r) m_chosenRows.append(r);
}

void ZxMeasureInfo::updateChoosenList(bool focus) {
    if (focus) m_table->setFocus();
    m_table->clearSelection();
    QItemSelection selection;
    const int last = m_table->columnCount() - 1;
    for (int r : qAsConst(m_chosenRows)) {
        if (r < 0 || r >= m_table->rowCount()) continue;
        selection.merge(
            QItemSelection(m_table->model()->index(r, 0), m_table->model()->index(r, last)),
            QItemSelectionModel::Select);
    }
    m_table->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

tagShapeItem ZxMeasureInfo::getShapeItem(int row) const {
    if (row >= 0 && row < m_rows.size()) return m_rows[row];
    tagShapeItem empty;
    empty.type = 0;
    empty.visible = false;
    empty.lock = false;
    empty.length = empty.angle = empty.diameter = empty.perimeter = 0;
    empty.area = empty.distance = empty.width = 0;
    return empty;
}

void ZxMeasureInfo::setShapeItemStates(const QList<bool>& states) {
    if (states.size() != m_table->columnCount()) return;
    for (int i = 0; i < states.size(); ++i) m_table->setColumnHidden(i, !states[i]);
}

void ZxMeasureInfo::setLockState(int row, bool lock) {
    for (int column = 0; column < m_table->columnCount(); ++column)
        if (ZxMeasureItem* c = cell(row, column)) c->setLock(lock);
}

void ZxMeasureInfo::modifyShapeItemByIndex(const int& row, const int& column) {
    if (row < 0 || row >= m_rows.size()) return;
    ZxMeasureItem* c = cell(row, column);
    if (!c) return;
    tagShapeItem item = m_rows[row];
    item.index = row;
    switch (column) {
        case 0:
            c->getContent(&item.visible);
            break;
        case 1:
            c->getContent(&item.lock);
            break;
        case 3:
            c->getContent(&item.name);
            break;
        case 4:
            c->getContent(&item.showLabel);
            break;
        case 5:
            c->getContent(&item.text);
            break;
        case 6:
        case 7:
        case 8: {
            QPointF p;
            c->getContent(&p);
            if (isZero(p)) break;
            QPointF* target = column == 6 ? &item.center : column == 7 ? &item.start : &item.end;
            *target = clampToImage(p);
            break;
        }
        case 16:
            c->getContent(&item.penWidth);
            break;
        case 17:
            c->getContent(&item.color);
            break;
        case 18: {
            ePenStyle style = static_cast<ePenStyle>(item.penStyle);
            c->getContent(&style);
            item.penStyle = style;
            break;
        }
        default:
            return;
    }
    if (item == m_rows[row]) return;
    m_rows[row] = item;
    emit postTableMsg(MsgUpdate, row);
}

void ZxMeasureInfo::modifyShapeItem(tagShapeItem item) {
    if (item.index < 0 || item.index >= m_rows.size()) return;
    if (item == m_rows[item.index]) return;
    m_rows[item.index] = item;
    emit postTableMsg(MsgUpdate, item.index);
}

void ZxMeasureInfo::choseAllShapes(bool focus) {
    m_chosenRows.clear();
    for (int r = 0; r < m_rows.size(); ++r) m_chosenRows.append(r);
    updateChoosenList(focus);
    emit postTableMsg(MsgItemRange, m_rows.size() * 65536);
}

void ZxMeasureInfo::cancelChose(bool focus) {
    m_chosenRows.clear();
    updateChoosenList(focus);
    emit postTableMsg(MsgItemRange, -1);
}

void ZxMeasureInfo::handleKeyPressEvent(QKeyEvent* event, bool focus) {
    if (event->key() == Qt::Key_Control) g_iMulti |= kMultiControl;
    if (event->key() == Qt::Key_Shift) g_iMulti |= kMultiShift;
    if (event->key() == Qt::Key_A && (g_iMulti & kMultiControl)) choseAllShapes(focus);
    if (event->key() == Qt::Key_Escape) cancelChose(focus);
}

void ZxMeasureInfo::handleKeyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Control) g_iMulti &= ~kMultiControl;
    if (event->key() == Qt::Key_Shift) g_iMulti &= ~kMultiShift;
}

void ZxMeasureInfo::keyPressEvent(QKeyEvent* event) {
    handleKeyPressEvent(event, true);
    QWidget::keyPressEvent(event);
}

void ZxMeasureInfo::keyReleaseEvent(QKeyEvent* event) {
    handleKeyReleaseEvent(event);
}

void ZxMeasureInfo::onCellSingleClicked(QModelIndex index) {
    const int r = index.row();
    if (g_iMulti & kMultiControl) {
        addItem2List(r, false);
        updateChoosenList(true);
        emit postTableMsg(MsgItemToggled, r);
        return;
    }
    if (g_iMulti & kMultiShift) {
        if (m_anchorRow == -1) {
            m_anchorRow = r;
            return;
        }
        addItem2List(m_anchorRow, r);
        updateChoosenList(true);
        emit postTableMsg(MsgItemRange, r * 65536 + m_anchorRow);
        return;
    }
    m_anchorRow = r;
    m_chosenRows = {r};
    emit postTableMsg(MsgCurrentChanged, r);
}

void ZxMeasureInfo::onCellDoubleClicked(QModelIndex index) {
    const int r = index.row();
    if (r < 0 || r >= m_rows.size()) return;
    emit postTableMsg(MsgCurrentChanged, r);
    m_dialog->setShapeItem(m_rows[r]);
    if (runMeasureDialog(*m_dialog) != QDialog::Accepted) return;
    const tagShapeItem edited = m_dialog->m_shapeItem;
    if (edited.index < 0 || edited.index >= m_rows.size()) return;
    if (edited == m_rows[edited.index]) return;
    m_rows[edited.index] = edited;
    emit postTableMsg(MsgUpdate, edited.index);
}

void ZxMeasureInfo::onContentChanged() {
    auto* c = qobject_cast<ZxMeasureItem*>(sender());
    if (!c) return;
    m_table->setFocus();
    // The cell that told, wherever the grid has laid it out by now.
    for (int row = 0; row < m_table->rowCount(); ++row) {
        for (int column = 0; column < m_table->columnCount(); ++column) {
            if (m_table->cellWidget(row, column) != c) continue;
            m_table->setCurrentCell(row, column);
            modifyShapeItemByIndex(row, column);
            return;
        }
    }
}
