/*
 * Edits one shape's property row in a form. setShapeItem loads the row into the widgets and keeps
 * a copy in m_shapeItem; curShapeItem starts from that copy and lays the widgets' contents over
 * it, so a field without an editor survives; onAccepted compares the two. Loading and reading back
 * address the measure table by fixed row numbers, so both depend on the same row order. A null
 * text, a (0, 0) point and a negative measure stand for a property the shape lacks: the row is
 * hidden on loading and the field left alone on reading.
 */
#include "measure/info_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "measure/info_table.h"
#include "measure/measure_cells.h"
#include "measure/measure_item.h"
#include "measure/shapes/measure_env.h"
#include "measure/shapes/measure_vocabulary.h"
#include "measure/shapes/shape.h"

namespace {

QString text(const char* id) {
    return measureEnv().measureText(id);
}

// The exact origin stands for a point the shape does not have. No tolerance is applied: (0, 0.001)
// is still a real point.
bool isZero(const QPointF& p) {
    return p.x() == 0 && p.y() == 0;
}

// Each coordinate kept inside the image, in the unit the row is in.
QPointF clampToImage(const QPointF& p) {
    // The image size is in pixels, so it is scaled to the row's unit before it serves as a bound.
    // Without a resolution above 0 the ratio is 1 and the bounds are plain pixels. With a ratio of
    // 0.5 and an image 1000 wide, x = 620 becomes 500 and x = -3 becomes 0.
    const double resolution = measureEnv().getResolution();
    const double r = resolution > 0 ? px2UnitRatio(resolution, measureEnv().getUnit()) : 1.0;
    return QPointF(qBound(0.0, p.x(), ZxShape::m_fW * r), qBound(0.0, p.y(), ZxShape::m_fH * r));
}

}  // namespace

// Widgets created here without a parent get one when they go into a layout or the table, and are
// then deleted with the dialog.
InfoDialog::InfoDialog(QWidget* parent)
    : QDialog(parent),
      m_typeLabel(new QLabel),
      m_nameEdit(new QLineEdit),
      m_visibleBox(new QCheckBox(text("ids_layer0"))),
      m_lockBox(new QCheckBox(text("ids_lock"))),
      m_measureTable(nullptr),
      m_penWidthItem(new PenWidthItem(0, nullptr)),
      m_penColorItem(new PenColorItem(Qt::red, nullptr)),
      m_penStyleItem(new PenStyleItem(PenSolid, nullptr)),
      m_ok(new QPushButton(text("ids_ok"))),
      m_cancel(new QPushButton(text("ids_cancel"))) {
    setWindowTitle(text("ids_property"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint &
                   ~Qt::WindowMaximizeButtonHint);

    auto* basic = new QGroupBox(text("ids_basic"));
    auto* basicGrid = new QGridLayout(basic);
    basicGrid->addWidget(new QLabel(text("ids_type")), 0, 0);
    basicGrid->addWidget(m_typeLabel, 0, 1);
    basicGrid->addWidget(new QLabel(text("ids_name")), 1, 0);
    basicGrid->addWidget(m_nameEdit, 1, 1);
    basicGrid->addWidget(m_visibleBox, 2, 0);
    basicGrid->addWidget(m_lockBox, 2, 1);
    connect(m_lockBox, &QCheckBox::toggled, this, &InfoDialog::onLockBoxToggled);

    // These properties have widgets of their own above the table; the remaining labels become its
    // rows in list order. fillTableItems and curShapeItem count on the order label switch, text,
    // three points, seven measures, so a change to the list must be matched in both.
    const QStringList skipped = {text("ids_layer0"), text("ids_lock"), text("ids_type"),
                                 text("ids_name")};
    for (const QString& label : getMeasureList(true))
        if (!skipped.contains(label)) m_measureLabels.append(label);
    m_measureTable = new InfoTable(m_measureLabels, false, nullptr);
    m_measureTable->setColumnCount(1);
    m_measureTable->setColumnWidth(0, 140);
    for (int row = 0; row < m_measureLabels.size(); ++row)
        m_measureTable->setCellWidget(row, 0,
                                      new ZxMeasureItem(itemType(m_measureLabels[row]), nullptr));
    // The row header gets what the hinted table width leaves beside the 140-pixel column.
    m_measureTable->verticalHeader()->setFixedWidth(m_measureTable->sizeHint().width() - 140);
    auto* measures = new QGroupBox;
    auto* measuresLayout = new QVBoxLayout(measures);
    measuresLayout->addWidget(m_measureTable);

    auto* appearance = new QGroupBox(text("ids_appearance"));
    auto* penGrid = new QGridLayout(appearance);
    penGrid->addWidget(new QLabel(text("ids_linewidth")), 0, 0);
    penGrid->addWidget(new QLabel(text("ids_linecolor")), 1, 0);
    penGrid->addWidget(new QLabel(text("ids_linestyle")), 2, 0);
    penGrid->addWidget(m_penWidthItem, 0, 1);
    penGrid->addWidget(m_penColorItem, 1, 1);
    penGrid->addWidget(m_penStyleItem, 2, 1);
    connect(m_penColorItem, &PenColorItem::penColorDidChange, this,
            [this] { m_colorChosen = true; });

    // Push buttons in a QDialog are auto-default, so Enter could trigger Cancel if this stayed on.
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::released, this, &QDialog::reject);
    connect(m_ok, &QPushButton::released, this, &InfoDialog::onAccepted);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_ok);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(basic);
    layout->addWidget(measures);
    layout->addWidget(appearance);
    layout->addLayout(buttons);
    // Has to come last: the size hint is complete only when all groups are in the layout.
    setFixedSize(sizeHint());
}

// Null when the row holds no such widget, which is why the callers here test the result.
ZxMeasureItem* InfoDialog::measureRow(int row) const {
    return qobject_cast<ZxMeasureItem*>(m_measureTable->cellWidget(row, 0));
}

void InfoDialog::setShapeItem(const tagShapeItem& item) {
    m_shapeItem = item;
    m_typeLabel->setText(typeToString(static_cast<eShapeType>(item.type)));
    m_nameEdit->setText(item.name);
    m_visibleBox->setChecked(item.visible);
    m_lockBox->setChecked(item.lock);
    // setChecked emits toggled only when the state changes, so loading a row with the same lock
    // state as before would not run the slot; the direct call covers that case.
    onLockBoxToggled(item.lock);
    m_penWidthItem->setValue(item.penWidth);
    m_penColorItem->setPenColor(item.color);
    m_penStyleItem->setCurrentIndex(item.penStyle);
    // Reset after setPenColor, so that a change signal raised by loading does not count as the
    // user's choice.
    m_colorChosen = false;
    fillTableItems(0, 0, item);
}

// Fills twelve rows starting at firstRow. curShapeItem reads from row 0, column 0 without a shift,
// which matches the (0, 0) that setShapeItem passes.
void InfoDialog::fillTableItems(int firstRow, int column, const tagShapeItem& item) {
    m_measureTable->setCurrentCell(-1, -1);
    const auto cell = [&](int row) {
        return qobject_cast<ZxMeasureItem*>(m_measureTable->cellWidget(firstRow + row, column));
    };
    if (ZxMeasureItem* labels = cell(0)) {
        labels->setEditable(true);
        labels->setLabelContent(item.shapeLabel);
        labels->setContent(item.showLabel);
    }
    if (ZxMeasureItem* words = cell(1)) {
        // Null and empty differ: an empty text keeps its row visible and editable, so a text can
        // be typed in, while a null one hides it.
        words->setEditable(!item.text.isNull());
        words->setContent(item.text);
        m_measureTable->setRowHidden(firstRow + 1, item.text.isNull());
    }
    const QPointF points[] = {item.center, item.start, item.end};
    for (int i = 0; i < 3; ++i) {
        ZxMeasureItem* point = cell(2 + i);
        if (!point) continue;
        point->setEditable(!isZero(points[i]));
        point->setContent(points[i]);
        m_measureTable->setRowHidden(firstRow + 2 + i, isZero(points[i]));
    }
    const double measures[] = {item.diameter, item.perimeter, item.area, item.length,
                               item.angle,    item.distance,  item.width};
    for (int i = 0; i < 7; ++i) {
        ZxMeasureItem* measure = cell(5 + i);
        if (!measure) continue;
        measure->setEditable(false);
        measure->setContent(measures[i]);
        m_measureTable->setRowHidden(firstRow + 5 + i, measures[i] < 0);
    }
}

tagShapeItem InfoDialog::curShapeItem() const {
    tagShapeItem item = m_shapeItem;
    item.name = m_nameEdit->text();
    item.visible = m_visibleBox->isChecked();
    item.lock = m_lockBox->isChecked();
    item.penWidth = m_penWidthItem->value();
    if (m_colorChosen) item.color = m_penColorItem->penColor();
    item.penStyle = m_penStyleItem->currentIndex();
    if (ZxMeasureItem* words = measureRow(1)) {
        QString typed;
        words->getContent(&typed);
        if (!typed.isNull()) item.text = typed;
    }
    // The pointers lead into the copy's own fields, in the row order fillTableItems uses, so one
    // loop can write each value back to its place.
    QPointF* points[] = {&item.center, &item.start, &item.end};
    for (int i = 0; i < 3; ++i) {
        ZxMeasureItem* cell = measureRow(2 + i);
        if (!cell) continue;
        QPointF p;
        cell->getContent(&p);
        if (!isZero(p)) *points[i] = clampToImage(p);
    }
    double* measures[] = {&item.diameter, &item.perimeter, &item.area, &item.length,
                          &item.angle,    &item.distance,  &item.width};
    for (int i = 0; i < 7; ++i) {
        ZxMeasureItem* cell = measureRow(5 + i);
        if (!cell) continue;
        // Stays -1 if the cell supplies no number, and the stored measure is then kept.
        double value = -1;
        cell->getContent(&value);
        if (value >= 0) *measures[i] = value;
    }
    if (ZxMeasureItem* labels = measureRow(0)) labels->getContent(&item.showLabel);
    return item;
}

// The lock box itself and the two buttons stay enabled, so a locked shape can be unlocked from
// here.
void InfoDialog::onLockBoxToggled(bool locked) {
    m_visibleBox->setEnabled(!locked);
    m_nameEdit->setEnabled(!locked);
    m_measureTable->setEnabled(!locked);
    m_penWidthItem->setEnabled(!locked);
    m_penColorItem->setEnabled(!locked);
    m_penStyleItem->setEnabled(!locked);
}

// The comparison needs m_shapeItem as it was loaded, so it comes before the assignment. The
// assignment in turn comes before accept(), which ends the run and emits accepted: whoever reacts
// to that already finds the edited row.
void InfoDialog::onAccepted() {
    const tagShapeItem edited = curShapeItem();
    if (edited == m_shapeItem) {
        reject();
        return;
    }
    m_shapeItem = edited;
    accept();
}
