/*
 * Shows the shape rows in a table and turns the user's edits and choices into table messages.
 * m_rows and the table's rows are changed in step, so a row number means the same in both. One
 * editor at a time is open, found again through a persistent index. A change in it reaches
 * onContentChanged, is read into a copy of the row by modifyShapeItemByIndex and is posted as
 * MsgUpdate only if the row then differs. Changes coming in through updateShapeItem or
 * setLockState redraw the row and refill the editor without posting anything. The chosen rows live
 * in m_chosenRows, and updateChoosenList carries them over to the table's selection.
 */
#include "measure/measure_info.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelection>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <cmath>

#include "measure/dialog_runner.h"
#include "measure/info_dialog.h"
#include "measure/info_table.h"
#include "measure/measure_cell_delegate.h"
#include "measure/measure_item.h"
#include "measure/measure_table_cell.h"
#include "measure/multi_keys.h"
#include "measure/shapes/measure_env.h"
#include "measure/shapes/measure_vocabulary.h"
#include "measure/shapes/shape.h"

// Bits of the modifier keys held now: the key handlers set them on a press and clear them on a
// release, and onCellSingleClicked reads them. Being global, the state is shared by all tables.
int g_iMulti = 0;

namespace {

bool isZero(const QPointF& p) {
    return p.x() == 0 && p.y() == 0;
}

// The tolerance is near exact equality: a coordinate moved by 1e-9 already counts as changed.
bool samePoint(const QPointF& a, const QPointF& b) {
    return std::abs(a.x() - b.x()) <= 1e-12 && std::abs(a.y() - b.y()) <= 1e-12;
}

// Differences below a millionth are passed over, so 12.3456781 and 12.3456785 are the same
// measure.
bool sameMeasure(double a, double b) {
    return std::abs(a - b) < 1e-6;
}

// Each coordinate kept inside the image, in the unit the rows are in.
QPointF clampToImage(const QPointF& p) {
    // Without a positive resolution the ratio is 1 and the bounds are m_fW and m_fH themselves.
    // With a ratio of 0.5 and m_fW at 1000, an x of 620 comes back as 500.
    const double resolution = measureEnv().getResolution();
    const double r = resolution > 0 ? px2UnitRatio(resolution, measureEnv().getUnit()) : 1.0;
    return QPointF(qBound(0.0, p.x(), ZxShape::m_fW * r), qBound(0.0, p.y(), ZxShape::m_fH * r));
}

// The kinds whose editors take a press themselves: buttons and boxes.
bool pressKind(eItemType kind) {
    switch (kind) {
        case ItemVisible:
        case ItemLock:
        case ItemLabel:
        case ItemPenWidth:
        case ItemPenColor:
        case ItemPenStyle:
            return true;
        default:
            return false;
    }
}

// The height of a row: that of the tallest editor.
int editorRowHeight(const QList<eItemType>& kinds) {
    int height = 0;
    for (eItemType kind : kinds)
        height = qMax(height, ZxMeasureItem(kind, nullptr).sizeHint().height());
    return height;
}

}  // namespace

// Decides whether an edit is worth a message. The index is not compared, so an item that differs
// only in its row number counts as unchanged.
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
    // m_kinds is filled from m_columns in the same order, so one column number serves both lists
    // and the table.
    m_columns = getInfoList(true);
    for (const QString& column : qAsConst(m_columns)) m_kinds.append(itemType(column));
    m_table = new InfoTable(m_columns, true, nullptr);
    m_delegate = new MeasureCellDelegate(m_rows, m_kinds, m_table);
    m_table->setItemDelegate(m_delegate);
    m_table->setCellEditors(this);
    m_dialog = new InfoDialog(this);
    // Each column as wide as its cells need at least, each row as high.
    for (int i = 0; i < m_kinds.size(); ++i)
        m_table->setColumnWidth(i, ZxMeasureItem::minimumWidthOf(m_kinds[i]));
    // Worked out once per process, because editorRowHeight builds a throwaway editor for each
    // column just to ask its size hint.
    static const int rowHeight = editorRowHeight(m_kinds);
    if (rowHeight > 0) m_table->verticalHeader()->setDefaultSectionSize(rowHeight);
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(5);
    layout->setContentsMargins(5, 5, 5, 5);
    // The table was made without a parent; the layout makes this widget its parent, and so its
    // owner.
    layout->addWidget(m_table);
    connect(m_table, &InfoTable::tableCellSingleClicked, this, &ZxMeasureInfo::onCellSingleClicked);
    connect(m_table, &InfoTable::tableCellDoubleClicked, this, &ZxMeasureInfo::onCellDoubleClicked);
}

ZxMeasureItem* ZxMeasureInfo::cell(int row, int column) {
    return editorAt(row, column);
}

// Only looks and never creates: the result is null unless the open editor sits at exactly this
// cell.
ZxMeasureItem* ZxMeasureInfo::openEditor(int row, int column) const {
    if (!m_editorIndex.isValid() || m_editorIndex.row() != row || m_editorIndex.column() != column)
        return nullptr;
    return qobject_cast<ZxMeasureItem*>(m_table->cellWidget(row, column));
}

// An editor already open at the cell is returned as it is, with whatever is being typed in it.
// Otherwise the one open elsewhere is closed before a new one is made.
ZxMeasureItem* ZxMeasureInfo::editorAt(int row, int column) {
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_kinds.size()) return nullptr;
    if (ZxMeasureItem* open = openEditor(row, column)) return open;
    closeEditor();
    auto* editor = new ZxMeasureItem(m_kinds[column], nullptr);
    fillEditor(*editor, column, m_rows[row]);
    // The table takes ownership of the editor here. The persistent index stored next follows the
    // cell when rows are inserted or removed above it.
    m_table->setCellWidget(row, column, editor);
    m_editorIndex = m_table->model()->index(row, column);
    return editor;
}

bool ZxMeasureInfo::takesPress(int row, int column) const {
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_kinds.size()) return false;
    const tagShapeItem& item = m_rows[row];
    return pressKind(m_kinds[column]) &&
           cellEnabled(m_kinds[column], editableCell(column, item), item.lock);
}

void ZxMeasureInfo::closeEditor() {
    if (!m_editorIndex.isValid()) return;
    // A guarded pointer, since hiding may run slots after which the editor is gone.
    QPointer<QWidget> editor = m_table->cellWidget(m_editorIndex.row(), m_editorIndex.column());
    // Hiding a field being typed in ends its editing: the edit is told first,
    // and what it sets off may remove the row.
    if (editor) editor->hide();
    // Asked a second time: if hiding led to the row's removal, the index has become invalid and
    // there is no cell left to clear.
    if (m_editorIndex.isValid())
        m_table->removeCellWidget(m_editorIndex.row(), m_editorIndex.column());
    m_editorIndex = QPersistentModelIndex();
    // Deletion waits for the event loop, so an editor whose own signal led here is not destroyed
    // in the middle of its call.
    if (editor) editor->deleteLater();
}

void ZxMeasureInfo::fillEditor(ZxMeasureItem& editor, int column, const tagShapeItem& item) {
    // Filling moves boxes, which would tell a change nobody made.
    disconnect(&editor, &ZxMeasureItem::contentChanged, this, &ZxMeasureInfo::onContentChanged);
    fillCell(editor, column, item);
    // Together with the disconnect above this leaves exactly one connection however often the
    // editor is filled, so one change is handled once.
    connect(&editor, &ZxMeasureItem::contentChanged, this, &ZxMeasureInfo::onContentChanged);
}

void ZxMeasureInfo::refreshRow(int row) {
    // Without an open editor the invalid index reports row -1, which matches no row of the table.
    if (ZxMeasureItem* open =
            m_editorIndex.row() == row ? openEditor(row, m_editorIndex.column()) : nullptr)
        fillEditor(*open, m_editorIndex.column(), m_rows[row]);
    const QRect first = m_table->visualRect(m_table->model()->index(row, 0));
    m_table->viewport()->update(0, first.top(), m_table->viewport()->width(), first.height());
}

void ZxMeasureInfo::addShapeItem(const tagShapeItem& item) {
    // An index outside the list appends: with three rows, 1 inserts before the second row, while
    // -1 or 3 puts the item last.
    const int row = item.index >= 0 && item.index < m_rows.size() ? item.index : m_rows.size();
    // The data goes in before the table row, so that whatever reads m_rows while the table grows
    // finds the new item.
    m_rows.insert(row, item);
    m_table->insertRow(row);
    // Scrolling lays out every row: once for the rows added in one go.
    if (!m_scrollPending) {
        m_scrollPending = true;
        // The zero timer fires once control is back in the event loop, after the whole batch. With
        // this as its context, it is dropped if the widget goes first.
        QTimer::singleShot(0, this, [this] {
            m_scrollPending = false;
            m_table->scrollToBottom();
        });
    }
}

void ZxMeasureInfo::updateShapeItem(const tagShapeItem& item) {
    if (item.index < 0 || item.index >= m_rows.size()) return;
    m_rows[item.index] = item;
    refreshRow(item.index);
}

void ZxMeasureInfo::rmShapeItem(const int& row) {
    if (row >= 0) {
        if (row >= m_rows.size()) return;
        m_rows.removeAt(row);
        // If the open editor was in this row, m_editorIndex becomes invalid here, and the table
        // counts as having no editor open.
        m_table->removeRow(row);
        return;
    }
    // Reached for a negative row. Going from the last row upwards keeps the numbers of the
    // remaining rows right.
    for (int r = m_rows.size() - 1; r >= 0; --r) {
        m_rows.removeAt(r);
        m_table->removeRow(r);
    }
}

// Takes the ends in either order, both included, and cuts them to the table: with five rows, 7 and
// 3 remove rows 4 and 3. Two negative ends remove nothing, unlike a negative row in the overload
// above.
void ZxMeasureInfo::rmShapeItem(const int& first, const int& last) {
    const int low = qMax(0, qMin(first, last));
    const int high = qMin(qMax(first, last), m_rows.size() - 1);
    for (int r = high; r >= low; --r) rmShapeItem(r);
}

void ZxMeasureInfo::choseShapeItem(const int& row, bool single) {
    if (row < 0) return;
    if (single) {
        m_chosenRows.clear();
        // The current column is kept, so choosing another row does not move the cursor sideways;
        // column 0 serves when there is none.
        const int column = m_table->currentColumn();
        m_table->setCurrentCell(row, column < 0 ? 0 : column);
        m_chosenRows.append(row);
        return;
    }
    addItem2List(row, false);
    updateChoosenList(true);
}

// Works as a toggle: with 2 and 5 chosen, 5 leaves only 2, and 7 adds itself. With clearFirst the
// list is empty by then, so the row always ends up chosen.
void ZxMeasureInfo::addItem2List(const int& row, bool clearFirst) {
    if (clearFirst) m_chosenRows.clear();
    if (m_chosenRows.contains(row))
        m_chosenRows.removeAll(row);
    else
        m_chosenRows.append(row);
}

// Replaces the choice by the rows between the two ends, cut at the last row: 6 and 2 in a table of
// five rows give 2, 3 and 4. A -1 at either end leaves nothing chosen.
void ZxMeasureInfo::addItem2List(const int& first, const int& last) {
    m_chosenRows.clear();
    if (first == -1 || last == -1) return;
    const int high = qMin(qMax(first, last), m_rows.size() - 1);
    for (int r = qMin(first, last); r <= high; ++r) m_chosenRows.append(r);
}

void ZxMeasureInfo::updateChoosenList(bool focus) {
    if (focus) m_table->setFocus();
    m_table->clearSelection();
    // The rows are gathered into one selection first, so the selection model is handed all of them
    // in a single call.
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

// Changes the table's copy only and posts no message, so the call can mirror a lock set elsewhere
// without echoing it.
void ZxMeasureInfo::setLockState(int row, bool lock) {
    if (row < 0 || row >= m_rows.size()) return;
    m_rows[row].lock = lock;
    refreshRow(row);
}

void ZxMeasureInfo::modifyShapeItemByIndex(const int& row, const int& column) {
    if (row < 0 || row >= m_rows.size()) return;
    // Only the open editor can hold an edit.
    ZxMeasureItem* c = openEditor(row, column);
    if (!c) return;
    // The edit goes into a copy, which is compared with the stored row at the end.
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
            // A point of (0, 0) means no value and leaves the old one; (0, 12) is taken.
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
            // Starts from the row's own style, as getContent leaves its output alone on another
            // kind of cell.
            ePenStyle style = static_cast<ePenStyle>(item.penStyle);
            c->getContent(&style);
            item.penStyle = style;
            break;
        }
        default:
            return;
    }
    if (item == m_rows[row]) return;
    // Stored before the message goes out, so a receiver can read the new values from rows().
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
    // A range travels as one number, the last row times 65536 plus the first. Four rows give
    // 262144: first 0 and an upper part of 4, one past the last row.
    emit postTableMsg(MsgItemRange, m_rows.size() * 65536);
}

void ZxMeasureInfo::cancelChose(bool focus) {
    m_chosenRows.clear();
    updateChoosenList(focus);
    // A -1 in place of a packed range tells that nothing is chosen.
    emit postTableMsg(MsgItemRange, -1);
}

void ZxMeasureInfo::handleKeyPressEvent(QKeyEvent* event, bool focus) {
    if (event->key() == Qt::Key_Control) g_iMulti |= kMultiControl;
    if (event->key() == Qt::Key_Shift) g_iMulti |= kMultiShift;
    // Control is looked up in g_iMulti and not in the event, so its press must have been noted
    // before the A arrives.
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
    // Control is tested first and wins if both keys are held. It leaves the anchor where it was.
    if (g_iMulti & kMultiControl) {
        addItem2List(r, false);
        updateChoosenList(true);
        emit postTableMsg(MsgItemToggled, r);
        return;
    }
    if (g_iMulti & kMultiShift) {
        // Without an anchor the first Shift click only sets one, and no message is posted.
        if (m_anchorRow == -1) {
            m_anchorRow = r;
            return;
        }
        addItem2List(m_anchorRow, r);
        updateChoosenList(true);
        // Anchor 2 and a click on row 5 give 5 * 65536 + 2 = 327682. The anchor stays, so the next
        // Shift click spans from the same row.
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
    // Checked against the rows as they are now, since some may have come or gone while the dialog
    // was open.
    if (edited.index < 0 || edited.index >= m_rows.size()) return;
    if (edited == m_rows[edited.index]) return;
    m_rows[edited.index] = edited;
    emit postTableMsg(MsgUpdate, edited.index);
}

void ZxMeasureInfo::onContentChanged() {
    auto* c = qobject_cast<ZxMeasureItem*>(sender());
    if (!c || !m_editorIndex.isValid()) return;
    // The open editor's cell, wherever rows added or removed have moved it.
    const int row = m_editorIndex.row();
    const int column = m_editorIndex.column();
    // A closed editor lives on until its deferred deletion, so its late signals are turned away
    // here. closeEditor keeps the index while hiding, which lets the edit ended by the hiding
    // through.
    if (openEditor(row, column) != c) return;
    m_table->setFocus();
    m_table->setCurrentCell(row, column);
    modifyShapeItemByIndex(row, column);
}
