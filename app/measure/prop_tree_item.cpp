/*
 * Groups three measurement cells into one pen editor and reports a change in any of them through
 * the single signal treeItemChanged. The signal carries no values, so a listener reads the new pen
 * back with the getters. The cells hold the pen themselves; no second copy is kept here.
 */
#include "measure/prop_tree_item.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include "common/build_constants.h"
#include "common/map_loader.h"
#include "measure/measure_item.h"

PropTreeItem::PropTreeItem(int width, QColor color, ePenStyle style, QWidget* parent)
    : QWidget(parent),
      m_widthItem(new ZxMeasureItem(ItemPenWidth, nullptr)),
      m_colorItem(new ZxMeasureItem(ItemPenColor, nullptr)),
      m_styleItem(new ZxMeasureItem(ItemPenStyle, nullptr)) {
    auto* group = new QGroupBox;
    auto* grid = new QGridLayout(group);
    grid->setSpacing(0);
    grid->setContentsMargins(5, 5, 5, 5);
    const char* labels[] = {"ids_linewidth", "ids_linecolor", "ids_linestyle"};
    ZxMeasureItem* cells[] = {m_widthItem, m_colorItem, m_styleItem};
    // Labels and cells are paired by index, so both arrays must keep the same order. Adding the
    // cells to the grid also gives them the group box as parent, which then owns them.
    for (int row = 0; row < 3; ++row) {
        grid->addWidget(new QLabel(g_ml->value(labels[row])), row, 0);
        grid->addWidget(cells[row], row, 1);
        connect(cells[row], &ZxMeasureItem::contentChanged, this, &PropTreeItem::treeItemChanged);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(group);
    // Nobody outside can be connected during construction, so the first values reach no listener.
    setPen(width, color, style);
}

void PropTreeItem::setPen(int width, const QColor& color, ePenStyle style) {
    m_widthItem->setContent(width);
    m_colorItem->setContent(color);
    m_styleItem->setContent(style);
}

int PropTreeItem::getWidth() const {
    // The starting value is what the caller gets if the cell writes nothing; the colour and style
    // getters do likewise with red and PenSolid.
    int width = 0;
    m_widthItem->getContent(&width);
    return width;
}

QColor PropTreeItem::getColor() const {
    QColor color(Qt::red);
    m_colorItem->getContent(&color);
    return color;
}

ePenStyle PropTreeItem::getStyle() const {
    ePenStyle style = PenSolid;
    m_styleItem->getContent(&style);
    return style;
}
