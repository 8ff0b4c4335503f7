/*
 * Wraps one editor widget, chosen by kind in the constructor, behind common calls for content,
 * lock and editing. The editor's own change signal is passed on as contentChanged, which carries
 * no value, so the owner reads it back with the getContent overload that fits the kind. The kind
 * is fixed from construction on, and the static casts rest on it: each method tests m_itemType
 * first, because the cast itself checks nothing.
 */
#include "measure/measure_item.h"

#include <QHBoxLayout>

#include "measure/measure_cells.h"

ZxMeasureItem::ZxMeasureItem(eItemType type, QWidget* parent)
    : QWidget(parent), m_itemType(type), m_editor(nullptr) {
    switch (type) {
        case ItemVisible: {
            auto* button = new VisibleItem(true, nullptr);
            connect(button, &CButtonItem::buttonStateDidChange, this,
                    &ZxMeasureItem::contentChanged);
            m_editor = button;
            break;
        }
        case ItemLock: {
            auto* button = new LockItem(false, nullptr);
            connect(button, &CButtonItem::buttonStateDidChange, this,
                    &ZxMeasureItem::contentChanged);
            m_editor = button;
            break;
        }
        case ItemLabel: {
            auto* box = new LabelItem(nullptr);
            connect(box, &LabelItem::labelStatesDidChange, this, &ZxMeasureItem::contentChanged);
            m_editor = box;
            break;
        }
        case ItemPenWidth: {
            auto* box = new PenWidthItem(0, nullptr);
            connect(box, &PenWidthItem::penWidthDidChange, this, &ZxMeasureItem::contentChanged);
            m_editor = box;
            break;
        }
        case ItemPenColor: {
            auto* box = new PenColorItem(Qt::red, nullptr);
            connect(box, &PenColorItem::penColorDidChange, this, &ZxMeasureItem::contentChanged);
            m_editor = box;
            break;
        }
        case ItemPenStyle: {
            auto* box = new PenStyleItem(PenSolid, nullptr);
            connect(box, &PenStyleItem::penStyleDidChange, this, &ZxMeasureItem::contentChanged);
            m_editor = box;
            break;
        }
        // Three kinds share one editor class, which is told the kind it serves. setLock,
        // setEditable and beginEdit group the same three for their casts.
        case ItemString:
        case ItemText:
        case ItemNumber: {
            auto* label = new InfoBaseItem(type, nullptr);
            connect(label, &InfoBaseItem::contentDidChange, this, &ZxMeasureItem::contentChanged);
            m_editor = label;
            break;
        }
        case ItemPoint: {
            auto* point = new InfoPointItem(nullptr);
            connect(point, &InfoPointItem::pointChannged, this, &ZxMeasureItem::contentChanged);
            m_editor = point;
            break;
        }
    }
    setMinimumWidth(minimumWidthOf(type));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The editors are made without a parent; adding them to the layout makes this widget their
    // parent, and so their owner.
    if (m_editor) layout->addWidget(m_editor);
}

// Static, so that a table can set its column widths without building an editor. String, text and
// number kinds share the default of 100.
int ZxMeasureItem::minimumWidthOf(eItemType type) {
    switch (type) {
        case ItemVisible:
        case ItemLock:
            return 60;
        case ItemLabel:
        case ItemPenWidth:
        case ItemPenColor:
        case ItemPenStyle:
            return 90;
        case ItemPoint:
            return 140;
        default:
            return 100;
    }
}

void ZxMeasureItem::setLock(const bool& locked) {
    m_locked = locked;
    switch (m_itemType) {
        case ItemLock:
            return;  // a locked row can still be unlocked
        case ItemString:
        case ItemText:
        case ItemNumber:
            static_cast<InfoBaseItem*>(m_editor)->setLocked(locked);
            return;
        case ItemPoint:
            static_cast<InfoPointItem*>(m_editor)->setLocked(locked);
            return;
        default:
            // Buttons and boxes have no locked state of their own here, so a lock disables them as
            // a whole.
            m_editor->setEnabled(!locked);
            return;
    }
}

void ZxMeasureItem::setEditable(const bool& editable) {
    m_editable = editable;
    switch (m_itemType) {
        case ItemString:
        case ItemText:
        case ItemNumber:
            static_cast<InfoBaseItem*>(m_editor)->setEditable(editable);
            return;
        case ItemPoint:
            static_cast<InfoPointItem*>(m_editor)->setEditable(editable);
            return;
        default:
            // This is the same enabled flag that setLock sets, so for boxes and the visible button
            // the later call decides: setLock(true) followed by setEditable(true) leaves them
            // enabled. ItemLock takes its flag from here alone.
            m_editor->setEnabled(editable);
            return;
    }
}

// Puts the text and number kinds into their editing state and lets a point know which side was
// clicked. Buttons and boxes have no such state, so the call does nothing for them.
void ZxMeasureItem::beginEdit(QPoint pos) {
    switch (m_itemType) {
        case ItemString:
        case ItemText:
        case ItemNumber:
            static_cast<InfoBaseItem*>(m_editor)->setEditState(true);
            return;
        case ItemPoint:
            // True stands for a click in the left half: in an editor 140 wide, x 69 gives true and
            // x 70 false. With zero layout margins the cell's coordinates serve for the editor
            // too.
            static_cast<InfoPointItem*>(m_editor)->beginEdit(pos.x() < m_editor->width() / 2);
            return;
        default:
            return;
    }
}

void ZxMeasureItem::setContent(const bool& value) {
    if (m_itemType == ItemVisible || m_itemType == ItemLock)
        static_cast<CButtonItem*>(m_editor)->setSelected(value);
}

// Only the pen width takes an int. A number cell is filled through the double overload, so an int
// handed to it is ignored.
void ZxMeasureItem::setContent(const int& value) {
    if (m_itemType == ItemPenWidth) static_cast<PenWidthItem*>(m_editor)->setValue(value);
}

void ZxMeasureItem::setContent(const tagShapeLabel& shown) {
    if (m_itemType == ItemLabel) static_cast<LabelItem*>(m_editor)->setShowLabel(shown);
}

// The label box keeps two sets, the labels offered and the labels shown. This sets the offered
// ones; getContent reads back only the shown ones.
void ZxMeasureItem::setLabelContent(const tagShapeLabel& offered) {
    if (m_itemType == ItemLabel) static_cast<LabelItem*>(m_editor)->setShapeLabel(offered);
}

void ZxMeasureItem::setContent(const QColor& value) {
    if (m_itemType == ItemPenColor) static_cast<PenColorItem*>(m_editor)->setPenColor(value);
}

void ZxMeasureItem::setContent(const ePenStyle& value) {
    // The style's numeric value is the box index, so the entries have to stand in the order of the
    // enum. getContent casts the index back on the same ground.
    if (m_itemType == ItemPenStyle) static_cast<PenStyleItem*>(m_editor)->setCurrentIndex(value);
}

void ZxMeasureItem::setContent(const QString& value) {
    if (m_itemType == ItemString || m_itemType == ItemText)
        static_cast<InfoBaseItem*>(m_editor)->setString(value);
}

// The string overload passes over ItemNumber, so a number always enters as a double and not as
// formatted text.
void ZxMeasureItem::setContent(const double& value) {
    if (m_itemType == ItemNumber) static_cast<InfoBaseItem*>(m_editor)->setNumber(value);
}

void ZxMeasureItem::setContent(const QPointF& value) {
    if (m_itemType == ItemPoint) static_cast<InfoPointItem*>(m_editor)->setPoint(value);
}

// On a fitting kind the pointer is written through without a null test, here and in the overloads
// below, so the caller must pass the address of a live variable.
void ZxMeasureItem::getContent(bool* value) const {
    if (m_itemType == ItemVisible || m_itemType == ItemLock)
        *value = static_cast<CButtonItem*>(m_editor)->isSelected();
}

void ZxMeasureItem::getContent(int* value) const {
    if (m_itemType == ItemPenWidth) *value = static_cast<PenWidthItem*>(m_editor)->value();
}

void ZxMeasureItem::getContent(tagShapeLabel* shown) const {
    if (m_itemType == ItemLabel) *shown = static_cast<LabelItem*>(m_editor)->showLabel();
}

void ZxMeasureItem::getContent(QColor* value) const {
    if (m_itemType == ItemPenColor) *value = static_cast<PenColorItem*>(m_editor)->penColor();
}

void ZxMeasureItem::getContent(ePenStyle* value) const {
    if (m_itemType == ItemPenStyle)
        *value = static_cast<ePenStyle>(static_cast<PenStyleItem*>(m_editor)->currentIndex());
}

void ZxMeasureItem::getContent(QString* value) const {
    if (m_itemType == ItemString || m_itemType == ItemText)
        *value = static_cast<InfoBaseItem*>(m_editor)->string();
}

void ZxMeasureItem::getContent(double* value) const {
    if (m_itemType == ItemNumber) *value = static_cast<InfoBaseItem*>(m_editor)->number();
}

void ZxMeasureItem::getContent(QPointF* value) const {
    if (m_itemType == ItemPoint) *value = static_cast<InfoPointItem*>(m_editor)->point();
}
