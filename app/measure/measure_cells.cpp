/*
 * Builds the cell editors of the measurement table, together with static helpers that give the
 * icon of a state or the text of a value without making a widget. A finished user edit updates the
 * widget's own value before the change signal goes out, so a receiver can read the result back
 * from the sender. Setters differ: those of the buttons, InfoBaseItem and InfoPointItem emit
 * nothing, while the combo boxes and the spin box also signal when code changes their value.
 * LabelItem needs its offered items before its shown ones, because the entry numbers are worked
 * out from the offered set.
 */
#include "measure/measure_cells.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QPixmap>
#include <iterator>

#include "common/full_width.h"
#include "measure/dialog_runner.h"
#include "measure/shapes/measure_env.h"
#include "measure/text_edit_dialog.h"

namespace {

QIcon imageIcon(const char* name) {
    return QIcon(QStringLiteral(":/images/%1.png").arg(QLatin1String(name)));
}

// The label items in the order of the label box's entries, with the text ids
// of their names.
struct LabelEntry {
    tagShapeLabel bit;
    const char* id;
    const char* secondId;
};

// The order matters beyond the display: when several items are shown but not all, labelEntryIndex
// stops at the first match, so the earlier row here wins.
constexpr LabelEntry kLabelEntries[] = {
    {LabelBitLengthWidth, "ids_sheet5", "ids_width"}, {LabelBitDiameter, "ids_sheet3", nullptr},
    {LabelBitDistance, "ids_sheet9", nullptr},        {LabelBitAngle, "ids_angle", nullptr},
    {LabelBitPosition, "ids_position", nullptr},      {LabelBitLength, "ids_sheet5", nullptr},
    {LabelBitAxis, "ids_labelaxis", nullptr},         {LabelBitArea, "ids_sheet4", nullptr},
    {LabelBitPerimeter, "ids_perimeter", nullptr},
};

// The names are looked up on each call and not kept; a second id is joined on with " & ".
QString labelEntryText(const LabelEntry& entry) {
    QString text = measureEnv().measureText(entry.id);
    if (entry.secondId) text += QStringLiteral(" & ") + measureEnv().measureText(entry.secondId);
    return text;
}

// Indexed directly by the pen style's number, so the order has to follow the values of ePenStyle.
const char* const kStyleIcons[] = {"line_solid", "line_dashed", "line_dotted", "line_dash_dot",
                                   "line_dash_dot_dot"};

}  // namespace

CButtonItem::CButtonItem(bool selected, QWidget* parent)
    : QPushButton(parent), m_selected(selected) {
    setFlat(true);
    setStyleSheet(QStringLiteral("background-color:transparent"));
    connect(this, &QPushButton::clicked, this, &CButtonItem::onClicked);
}

// Changes the state silently; only a click emits buttonStateDidChange.
void CButtonItem::setSelected(const bool& selected) {
    m_selected = selected;
}

// The virtual setSelected runs first, so a subclass has already swapped its icon when the signal
// is received.
void CButtonItem::onClicked() {
    setSelected(!m_selected);
    emit buttonStateDidChange();
}

VisibleItem::VisibleItem(bool selected, QWidget* parent) : CButtonItem(selected, parent) {
    // While the base constructor runs, virtual calls don't reach this class, so the first icon has
    // to be set here.
    VisibleItem::setSelected(selected);
}

// The icons are loaded on the first call and then shared by later ones. They can't be file-level
// constants, since pixmaps need the GUI application to exist.
QIcon VisibleItem::stateIcon(bool selected) {
    static const QIcon shown = imageIcon("visible");
    static const QIcon hidden = imageIcon("unvisible");
    return selected ? shown : hidden;
}

void VisibleItem::setSelected(const bool& selected) {
    m_selected = selected;
    setIcon(stateIcon(selected));
}

LockItem::LockItem(bool selected, QWidget* parent) : CButtonItem(selected, parent) {
    LockItem::setSelected(selected);
}

QIcon LockItem::stateIcon(bool selected) {
    static const QIcon locked = imageIcon("lock");
    static const QIcon unlocked = imageIcon("unlock");
    return selected ? locked : unlocked;
}

void LockItem::setSelected(const bool& selected) {
    m_selected = selected;
    setIcon(stateIcon(selected));
}

// Clears `bits` and fills it in step with the texts, so bits[k] belongs to texts[k + 2]. If only
// the angle and area entries match, the area is text 3 and its bit is bits[1].
QStringList labelEntryTexts(tagShapeLabel offered, QList<tagShapeLabel>* bits) {
    QStringList texts{QStringLiteral("None"), QStringLiteral("All support")};
    bits->clear();
    for (const LabelEntry& entry : kLabelEntries) {
        if (!(offered & entry.bit)) continue;
        texts.append(labelEntryText(entry));
        bits->append(entry.bit);
    }
    return texts;
}

// The two fixed entries are tested first, so a shape offering a single item that is shown gives 1
// ("All support") and not 2. With three offered bits, showing just the second gives 1 + 2 = 3, and
// showing none of them gives 5, one past the last entry.
int labelEntryIndex(tagShapeLabel offered, tagShapeLabel shown, const QList<tagShapeLabel>& bits) {
    if (shown == 0) return 0;
    if (shown == offered) return 1;
    for (int k = 0; k < bits.size(); ++k)
        if (shown & bits[k]) return k + 2;
    return bits.size() + 2;
}

LabelItem::LabelItem(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    addItem(QStringLiteral("None"));
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &LabelItem::onCurrentIndexChanged);
}

// Keeps entry 0 and rebuilds the rest; an empty or unchanged offer leaves the box alone.
// m_showLabel isn't touched, because the blocked signals keep onCurrentIndexChanged from running.
void LabelItem::setShapeLabel(const tagShapeLabel& offered) {
    if (offered == 0 || offered == m_shapeLabel) return;
    // Rebuilding the entries chooses nothing by itself.
    const bool blocked = blockSignals(true);
    while (count() > 1) removeItem(count() - 1);
    m_shapeLabel = offered;
    // mid(1) drops "None", which is still in the box as entry 0.
    addItems(labelEntryTexts(offered, &m_entryBits).mid(1));
    blockSignals(blocked);
}

// Call it after setShapeLabel, as the index is computed from m_shapeLabel and m_entryBits.
void LabelItem::setShowLabel(const tagShapeLabel& shown) {
    if (shown == m_showLabel) return;
    m_showLabel = shown;
    const int index = labelEntryIndex(m_shapeLabel, shown, m_entryBits);
    // Qt sends no currentIndexChanged when the index stays the same, so the slot is called by hand
    // to have labelStatesDidChange emitted. An index past the end becomes -1, which deselects.
    if (index == currentIndex())
        onCurrentIndexChanged(index);
    else
        setCurrentIndex(index < count() ? index : -1);
}

// Turns the entry back into bits, the reverse of labelEntryIndex. For -1 no branch applies, so
// m_showLabel keeps the value that setShowLabel stored.
void LabelItem::onCurrentIndexChanged(int index) {
    if (index == 0)
        m_showLabel = 0;
    else if (index == 1)
        m_showLabel = m_shapeLabel;
    else if (index >= 2 && index - 2 < m_entryBits.size())
        m_showLabel = m_entryBits[index - 2];
    emit labelStatesDidChange();
}

PenWidthItem::PenWidthItem(int width, QWidget* parent) : QSpinBox(parent) {
    // The range comes before the value, so a width of 12 is clamped to 8.
    setRange(0, 8);
    setValue(width);
    connect(this, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &PenWidthItem::penWidthDidChange);
}

PenColorItem::PenColorItem(QColor color, QWidget* parent) : QComboBox(parent) {
    setIconSize(QSize(64, 16));
    // palette() here is the static list of colour names, which hides QWidget::palette().
    for (int i = 0; i < palette().size(); ++i) addItem(swatch(i), QString());
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &PenColorItem::penColorDidChange);
    setCurrentIndex(paletteIndexOf(color));
}

const QStringList& PenColorItem::palette() {
    static const QStringList names{
        "red",      "brown",  "darkred",    "orangered", "pink",        "deeppink", "purple",
        "indigo",   "yellow", "gold",       "darkgreen", "forestgreen", "green",    "lime",
        "darkblue", "blue",   "mediumblue", "lightblue", "gray",        "black",    "white"};
    return names;
}

// An index outside the palette gives a null icon.
QIcon PenColorItem::swatch(int index) {
    // Made once: the table draws one in every row.
    static const QList<QIcon> swatches = [] {
        QList<QIcon> icons;
        for (const QString& name : palette()) {
            QPixmap swatch(64, 14);
            swatch.fill(QColor(name));
            icons.append(QIcon(swatch));
        }
        return icons;
    }();
    return swatches.value(index);
}

// Alpha is left out, so a half-transparent red still matches "red".
bool PenColorItem::compareColors(QColor a, QColor b) {
    return a.red() == b.red() && a.green() == b.green() && a.blue() == b.blue();
}

// QColor(0, 255, 0) gives 13, "lime", because the named "green" is the darker (0, 128, 0). A
// colour outside the palette gives 0, "red".
int PenColorItem::paletteIndexOf(const QColor& color) {
    for (int i = 0; i < palette().size(); ++i)
        if (compareColors(QColor(palette()[i]), color)) return i;
    return 0;
}

void PenColorItem::setPenColor(const QColor& color) {
    setCurrentIndex(paletteIndexOf(color));
}

// With no current entry (-1) it falls back to entry 0.
QColor PenColorItem::penColor() const {
    const int index = currentIndex();
    return QColor(palette().value(index < 0 ? 0 : index));
}

QIcon PenStyleItem::styleIcon(int style) {
    static const QList<QIcon> icons = [] {
        QList<QIcon> list;
        for (const char* name : kStyleIcons) list.append(imageIcon(name));
        return list;
    }();
    return icons.value(style);
}

PenStyleItem::PenStyleItem(ePenStyle style, QWidget* parent) : QComboBox(parent) {
    setIconSize(QSize(64, 16));
    for (int i = 0; i < int(std::size(kStyleIcons)); ++i) addItem(styleIcon(i), QString());
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &PenStyleItem::penStyleDidChange);
    // The style's number is used as the entry index, without a lookup.
    setCurrentIndex(style);
}

// The line editor is a child lying over the label, hidden and read-only until setEditState(true).
// Its editingFinished, sent on Enter or on loss of focus, closes the edit.
InfoBaseItem::InfoBaseItem(eItemType type, QWidget* parent)
    : QLabel(parent), m_itemType(type), m_edit(new QLineEdit(this)) {
    setAlignment(Qt::AlignCenter);
    m_edit->hide();
    m_edit->setReadOnly(true);
    connect(m_edit, &QLineEdit::editingFinished, this, &InfoBaseItem::onEditingFinish);
}

// No layout manages the editor, so it has to be resized along with the label.
void InfoBaseItem::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    m_edit->setGeometry(rect());
}

// Only a null string becomes "--"; an empty but non-null one stays blank. An editable cell never
// shows the dashes.
QString InfoBaseItem::stringText(const QString& s, bool editable) {
    return s.isNull() && !editable ? QStringLiteral("--") : s;
}

// Negative means no value, as with the initial -1; 3.14159 gives "3.14".
QString InfoBaseItem::numberText(double v) {
    return v < 0 ? QStringLiteral("--") : QString("%1").arg(v, 0, 'f', 2);
}

void InfoBaseItem::setString(const QString& s) {
    m_string = s;
    setText(stringText(s, m_editable));
}

void InfoBaseItem::setNumber(const double& v) {
    m_number = v;
    setText(numberText(v));
}

// Opens or closes the edit; an item that isn't editable or is locked ignores both. The ItemText
// kind does everything in the opening call, as its dialog runs until it is closed.
void InfoBaseItem::setEditState(bool editing) {
    if (!m_editable || m_locked) return;
    if (m_itemType == ItemText) {
        if (!editing) return;
        TextEditDialog dialog(m_string, this);
        if (runMeasureDialog(dialog) != QDialog::Accepted) return;
        const QString typed = dialog.getTextString();
        if (typed == m_string) return;
        setString(typed);
        emit contentDidChange();
        return;
    }
    if (editing) {
        m_editing = true;
        m_edit->show();
        m_edit->setReadOnly(false);
        m_edit->setText(text());
        m_edit->selectAll();
        m_edit->setFocus();
        return;
    }
    // Hiding the editor takes its focus, which ends editing a second time.
    if (!m_editing) return;
    // Cleared before hide(), so the nested call that the lost focus causes stops at the check
    // above.
    m_editing = false;
    m_edit->hide();
    m_edit->setReadOnly(true);
    const QString typed = m_edit->text();
    // Compared with the shown text and not with the stored value: 3.14159 is shown as "3.14", and
    // closing the editor untouched keeps all its digits.
    if (typed == text()) return;
    if (m_itemType == ItemString) {
        setString(typed);
    } else {
        bool ok = false;
        const double value = singleByteCharSet(typed).toDouble(&ok);
        if (ok) setNumber(value);
    }
    emit contentDidChange();
}

void InfoBaseItem::onEditingFinish() {
    setEditState(false);
}

InfoPointItem::InfoPointItem(QWidget* parent)
    : QWidget(parent),
      m_xItem(new InfoBaseItem(ItemNumber, this)),
      m_yItem(new InfoBaseItem(ItemNumber, this)),
      m_open(new QLabel(QStringLiteral("("), this)),
      m_comma(new QLabel(QStringLiteral(","), this)),
      m_close(new QLabel(QStringLiteral(")"), this)) {
    m_open->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_comma->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_close->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_open, 1);
    layout->addWidget(m_xItem, 4);
    layout->addWidget(m_comma, 0);
    layout->addWidget(m_yItem, 4);
    layout->addWidget(m_close, 1);
    layout->setSpacing(0);
    layout->setContentsMargins(5, 0, 5, 0);
    connect(m_xItem, &InfoBaseItem::contentDidChange, this, &InfoPointItem::onBaseContentChanged);
    connect(m_yItem, &InfoBaseItem::contentDidChange, this, &InfoPointItem::onBaseContentChanged);
    setPoint(QPointF(0, 0));
}

// (0, 0) stands for no point: the brackets, comma and y are hidden, and x is given -1, which
// numberText shows as "--".
void InfoPointItem::setPoint(const QPointF& p) {
    m_point = p;
    const bool none = p.x() == 0 && p.y() == 0;
    m_open->setVisible(!none);
    m_comma->setVisible(!none);
    m_close->setVisible(!none);
    m_yItem->setVisible(!none);
    if (none) {
        m_xItem->setNumber(-1);
        return;
    }
    m_xItem->setNumber(p.x());
    m_yItem->setNumber(p.y());
}

// Has no effect unless the point is editable and unlocked, since setEditState checks both.
void InfoPointItem::beginEdit(bool first) {
    (first ? m_xItem : m_yItem)->setEditState(true);
}

void InfoPointItem::setEditable(bool editable) {
    m_xItem->setEditable(editable);
    m_yItem->setEditable(editable);
}

void InfoPointItem::setLocked(bool locked) {
    m_xItem->setLocked(locked);
    m_yItem->setLocked(locked);
}

// Joins both numbers after either is edited: changing x from 10 to 12 beside y = 20 stores (12,
// 20). setPoint emits nothing, so this can't loop.
void InfoPointItem::onBaseContentChanged() {
    const QPointF p(m_xItem->number(), m_yItem->number());
    // (0, 0) is reserved for no point, so it is neither stored nor announced.
    if (p.x() == 0 && p.y() == 0) return;
    setPoint(p);
    emit pointChannged();
}
