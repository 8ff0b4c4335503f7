/*
 * Divides mouse input between the grid and the editors in its cells. A press records its position
 * and index, then either goes straight to an editor's widget, which also gets the release, or
 * starts the click timer. If the timer runs out, onSingleClicked selects the row or, on the row
 * already current, begins editing; a double click stops the timer first, so only one of the two
 * signals follows.
 */
#include "measure/info_table.h"

#include <QApplication>
#include <QHeaderView>
#include <QLayout>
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
    // Qt's own edit triggers are off because onSingleClicked decides when editing begins.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_clickTimer.setSingleShot(true);
    connect(&m_clickTimer, &QTimer::timeout, this, &InfoTable::onSingleClicked);
}

// With m_editors set, this may open the editor as a side effect; otherwise it only looks up the
// cell's widget, null if there is none.
ZxMeasureItem* InfoTable::editorOf(const QModelIndex& index) {
    if (m_editors) return m_editors->editorAt(index.row(), index.column());
    return qobject_cast<ZxMeasureItem*>(cellWidget(index.row(), index.column()));
}

void InfoTable::placeEditor(int row, int column, QWidget* editor) {
    editor->setGeometry(visualRect(model()->index(row, column)));
    // Activating the layout positions the child widgets at once, which pressIntoEditor needs for
    // its childAt lookup.
    if (editor->layout()) editor->layout()->activate();
}

// Event positions are relative to the viewport, so the target must be a descendant of it for
// mapFrom to work. Window and screen positions stay valid unchanged.
void InfoTable::forward(QMouseEvent* event, QWidget* target) {
    QMouseEvent copy(event->type(), target->mapFrom(viewport(), event->pos()), event->windowPos(),
                     event->screenPos(), event->button(), event->buttons(), event->modifiers());
    QApplication::sendEvent(target, &copy);
}

bool InfoTable::pressIntoEditor(QMouseEvent* event, const QModelIndex& index) {
    // Cleared first, so that the release after a grid press does not reach the editor of an
    // earlier one.
    m_pressTarget.clear();
    if (!m_editors || !m_editors->takesPress(index.row(), index.column())) return false;
    ZxMeasureItem* editor = m_editors->editorAt(index.row(), index.column());
    if (!editor) return false;
    placeEditor(index.row(), index.column(), editor);
    QWidget* target = editor->childAt(editor->mapFrom(viewport(), event->pos()));
    if (!target) target = editor->editor();
    m_pressTarget = target;
    forward(event, target);
    return true;
}

// The base handler is not called, so a press by itself does not select the pressed cell.
void InfoTable::mousePressEvent(QMouseEvent* event) {
    m_pressPos = event->pos();
    m_pressIndex = indexAt(m_pressPos);
    if (!m_pressIndex.isValid()) {
        setCurrentCell(-1, -1);
        return;
    }
    if (pressIntoEditor(event, m_pressIndex)) return;
    if (event->button() == Qt::LeftButton) m_clickTimer.start(m_clickInterval);
}

void InfoTable::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_pressTarget) {
        QTableWidget::mouseReleaseEvent(event);
        return;
    }
    // The member is cleared before forwarding, since the target's handler can run code that comes
    // back to this table. If the widget was destroyed after the press, the QPointer is null and
    // the base class gets the release instead.
    QPointer<QWidget> target = m_pressTarget;
    m_pressTarget.clear();
    forward(event, target);
}

void InfoTable::mouseDoubleClickEvent(QMouseEvent* /*event*/) {
    m_clickTimer.stop();
    setCurrentIndex(m_pressIndex);
    emit tableCellDoubleClicked(m_pressIndex);
}

void InfoTable::onSingleClicked() {
    m_clickTimer.stop();
    // With row 1 current, a click on row 3 only selects it; the next click on row 3 begins
    // editing, at the press position relative to the cell's corner.
    if (m_pressIndex.isValid() && m_pressIndex.row() == currentRow()) {
        if (ZxMeasureItem* cell = editorOf(m_pressIndex)) {
            placeEditor(m_pressIndex.row(), m_pressIndex.column(), cell);
            cell->beginEdit(m_pressPos - visualRect(m_pressIndex).topLeft());
        }
    } else {
        setCurrentIndex(m_pressIndex);
    }
    emit tableCellSingleClicked(m_pressIndex);
}
