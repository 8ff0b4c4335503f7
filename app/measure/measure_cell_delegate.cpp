/*
 * Draws each cell of the measurement table to look like its editor, without needing a widget per
 * cell. The row picks the shape item and the column picks the cell kind; paint works out whether
 * the cell is enabled and hands its value to one of the paint helpers. Icons, labels and number
 * texts come from the same item classes and cell functions that know the editors, and the frames
 * and arrows from the view's style. The helpers change the painter's pen and font freely, because
 * paint saves and restores it around them.
 */
#include "measure/measure_cell_delegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionSpinBox>

#include "measure/measure_cells.h"
#include "measure/measure_table_cell.h"

namespace {

// The editors' own measures: the swatch and line boxes show 64 x 16 icons,
// the label box small ones; a point keeps 5 pixels at each side.
constexpr QSize kPenIconSize(64, 16);
constexpr int kPointMargin = 5;
// Limits both the width shown and the step at which the up arrow goes dim.
constexpr int kPenWidthMax = 8;

// An option that carries no widget falls back to the application's style.
QStyle* styleOf(const QStyleOptionViewItem& option) {
    return option.widget ? option.widget->style() : QApplication::style();
}

// Keeps only the active flag of the cell's state. Selection, hover and focus are dropped, so a
// selected row doesn't make its boxes look focused or pressed.
QStyle::State inputState(const QStyleOptionViewItem& option, bool enabled) {
    QStyle::State state = option.state & QStyle::State_Active;
    if (enabled) state |= QStyle::State_Enabled;
    return state;
}

}  // namespace

MeasureCellDelegate::MeasureCellDelegate(const QList<tagShapeItem>& rows,
                                         const QList<eItemType>& kinds, QObject* parent)
    : QStyledItemDelegate(parent), m_rows(rows), m_kinds(kinds) {}

void MeasureCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    // The grid's own background and selection first; the cell holds no data.
    QStyledItemDelegate::paint(painter, option, index);
    const int row = index.row();
    const int column = index.column();
    // A cell outside either list, or an invalid index with row -1, keeps just the background drawn
    // above.
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_kinds.size()) return;
    const tagShapeItem& item = m_rows[row];
    const eItemType kind = m_kinds[column];
    const bool enabled = cellEnabled(kind, editableCell(column, item), item.lock);
    // Without this pair, the pen and font set for one cell would carry over to the next. Each case
    // therefore has to leave by break, not return, to reach the restore.
    painter->save();
    switch (kind) {
        case ItemVisible:
            paintButton(painter, option, VisibleItem::stateIcon(cellFlag(column, item)), enabled);
            break;
        case ItemLock:
            paintButton(painter, option, LockItem::stateIcon(cellFlag(column, item)), enabled);
            break;
        case ItemLabel: {
            QList<tagShapeLabel> bits;
            // Has to come before labelEntryIndex, which searches the bits handed over here.
            const QStringList entries = labelEntryTexts(item.shapeLabel, &bits);
            // No entry for what is shown: an empty box, as the editor shows.
            const int shown = labelEntryIndex(item.shapeLabel, item.showLabel, bits);
            // value() returns an empty string for an index out of range such as -1, where
            // operator[] would not allow it.
            paintBox(painter, option, entries.value(shown), QIcon(), enabled);
            break;
        }
        case ItemPenWidth:
            // A stored width outside the range is shown at the nearer end, so 12 appears as 8; the
            // item itself isn't changed.
            paintSpin(painter, option, qBound(0, item.penWidth, kPenWidthMax), enabled);
            break;
        case ItemPenColor:
            // The swatch goes by palette index, so the stored colour is first mapped to its
            // palette entry.
            paintBox(painter, option, QString(),
                     PenColorItem::swatch(PenColorItem::paletteIndexOf(item.color)), enabled);
            break;
        case ItemPenStyle:
            paintBox(painter, option, QString(), PenStyleItem::styleIcon(item.penStyle), enabled);
            break;
        case ItemString:
        case ItemText:
            paintText(
                painter, option,
                InfoBaseItem::stringText(cellString(column, item), editableCell(column, item)),
                option.rect, Qt::AlignCenter);
            break;
        case ItemNumber:
            paintText(painter, option, InfoBaseItem::numberText(cellNumber(column, item)),
                      option.rect, Qt::AlignCenter);
            break;
        case ItemPoint:
            paintPoint(painter, option, cellPoint(column, item));
            break;
    }
    painter->restore();
}

void MeasureCellDelegate::paintButton(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QIcon& icon, bool enabled) const {
    // The style decides the icon size, as it does for a real button. The icon is centred: one of
    // 16 pixels in a 40 x 20 cell starts 12 pixels in and 2 down.
    const int extent =
        styleOf(option)->pixelMetric(QStyle::PM_ButtonIconSize, nullptr, option.widget);
    const QRect target =
        QStyle::alignedRect(option.direction, Qt::AlignCenter, QSize(extent, extent), option.rect);
    icon.paint(painter, target, Qt::AlignCenter, enabled ? QIcon::Normal : QIcon::Disabled);
}

void MeasureCellDelegate::paintBox(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QString& text, const QIcon& icon, bool enabled) const {
    QStyleOptionComboBox box;
    // Has to come first, since it fills the rectangle, state and palette from the whole view; the
    // lines below replace them with those of the cell.
    box.initFrom(option.widget);
    box.rect = option.rect;
    box.state = inputState(option, enabled);
    box.palette = option.palette;
    // The style takes its colours from the current group, so the state flag alone would not be
    // enough to grey out everything it draws.
    box.palette.setCurrentColorGroup(enabled ? QPalette::Active : QPalette::Disabled);
    box.currentText = text;
    box.currentIcon = icon;
    box.iconSize = icon.isNull() ? QSize() : kPenIconSize;
    box.editable = false;
    box.frame = true;
    box.subControls = QStyle::SC_All;
    QStyle* style = styleOf(option);
    // Two calls are needed: the first draws the frame and arrow, the second the icon and text on
    // top.
    style->drawComplexControl(QStyle::CC_ComboBox, &box, painter, option.widget);
    style->drawControl(QStyle::CE_ComboBoxLabel, &box, painter, option.widget);
}

void MeasureCellDelegate::paintSpin(QPainter* painter, const QStyleOptionViewItem& option,
                                    int value, bool enabled) const {
    QStyleOptionSpinBox spin;
    spin.initFrom(option.widget);
    spin.rect = option.rect;
    spin.state = inputState(option, enabled);
    spin.palette = option.palette;
    spin.palette.setCurrentColorGroup(enabled ? QPalette::Active : QPalette::Disabled);
    spin.frame = true;
    spin.buttonSymbols = QAbstractSpinBox::UpDownArrows;
    // Arrows are lit by value: at 0 only up, at 8 only down, at 3 both.
    spin.stepEnabled = QAbstractSpinBox::StepNone;
    if (value < kPenWidthMax) spin.stepEnabled |= QAbstractSpinBox::StepUpEnabled;
    if (value > 0) spin.stepEnabled |= QAbstractSpinBox::StepDownEnabled;
    spin.subControls = QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown |
                       QStyle::SC_SpinBoxEditField;
    QStyle* style = styleOf(option);
    // Draws the frame and arrows only. In a real spin box the number belongs to a child line edit,
    // so it is drawn by hand below.
    style->drawComplexControl(QStyle::CC_SpinBox, &spin, painter, option.widget);
    // The style tells where the edit field lies, so the number stays clear of the arrows; 2 pixels
    // are taken off each side.
    const QRect field =
        style->subControlRect(QStyle::CC_SpinBox, &spin, QStyle::SC_SpinBoxEditField, option.widget)
            .adjusted(2, 0, -2, 0);
    // Taken from the spin box's palette, whose group was set above, so a disabled cell gets the
    // disabled text colour.
    painter->setPen(spin.palette.color(QPalette::Text));
    painter->drawText(field, Qt::AlignLeft | Qt::AlignVCenter, QString::number(value));
}

void MeasureCellDelegate::paintText(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QString& text, const QRect& rect,
                                    Qt::Alignment alignment) const {
    // Plain text sits directly on the grid's background, so it has to switch colour with the
    // selection, unlike the boxes, which draw their own background.
    const bool selected = option.state & QStyle::State_Selected;
    painter->setPen(
        option.palette.color(selected ? QPalette::HighlightedText : QPalette::WindowText));
    painter->setFont(option.font);
    // Vertical centring is added here, so callers such as paintPoint can pass a horizontal flag
    // alone.
    painter->drawText(rect, int(alignment | Qt::AlignVCenter), text);
}

// As the point editor lays out "(", x, ",", y and ")": each part as wide as
// its text, the room left shared by stretches 1, 4, 0, 4 and 1 inside its
// margins; (0, 0) shows "--" alone.
void MeasureCellDelegate::paintPoint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QPointF& point) const {
    const QRect inner = option.rect.adjusted(kPointMargin, 0, -kPointMargin, 0);
    if (point.x() == 0 && point.y() == 0) {
        // Passing -1 makes numberText return the placeholder, so the point uses the same one as a
        // number cell.
        paintText(painter, option, InfoBaseItem::numberText(-1), inner, Qt::AlignCenter);
        return;
    }
    struct Part {
        QString text;
        int stretch;
        Qt::Alignment alignment;
    };
    // The opening bracket is aligned right and the closing one left, so both stay next to the
    // numbers when their parts are stretched.
    const Part parts[] = {
        {QStringLiteral("("), 1, Qt::AlignRight},
        {InfoBaseItem::numberText(point.x()), 4, Qt::AlignCenter},
        {QStringLiteral(","), 0, Qt::AlignLeft},
        {InfoBaseItem::numberText(point.y()), 4, Qt::AlignCenter},
        {QStringLiteral(")"), 1, Qt::AlignLeft},
    };
    int used = 0;
    for (const Part& part : parts) used += option.fontMetrics.horizontalAdvance(part.text);
    // In a cell too narrow for the text, the room is 0 rather than negative: the parts keep their
    // text widths and run past the right margin.
    const int room = qMax(0, inner.width() - used);
    int left = inner.left();
    for (const Part& part : parts) {
        // The divisor 10 is the sum of the stretches and has to change with them. Integer division
        // rounds down: a room of 57 is shared as 5, 22, 0, 22 and 5, leaving 3 pixels unused at
        // the right.
        const int width =
            option.fontMetrics.horizontalAdvance(part.text) + room * part.stretch / 10;
        paintText(painter, option, part.text, QRect(left, inner.top(), width, inner.height()),
                  part.alignment);
        left += width;
    }
}
