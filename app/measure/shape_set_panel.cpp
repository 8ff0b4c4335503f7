/*
 * Edits the default pens of the shape types, one PropTreeItem per type in a tree. A type's number
 * is its index in both m_editors and m_props, and this shared index links the two. User edits flow
 * from an editor into m_props through onTreeItemChanged, while setProps and the defaults button
 * write both sides themselves and go through setEditor to keep that slot quiet.
 */
#include "measure/shape_set_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/build_constants.h"
#include "common/map_loader.h"
#include "measure/prop_tree_item.h"
#include "measure/shapes/measure_vocabulary.h"

ZxShapeSetPanel::ZxShapeSetPanel(QWidget* parent)
    : QWidget(parent),
      m_tree(new QTreeWidget),
      m_defaultButton(new QPushButton(g_ml->value("ids_default"))) {
    initTree();
    connect(m_defaultButton, &QPushButton::clicked, this, &ZxShapeSetPanel::onDefBtnClicked);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(g_ml->value("IDD_PROP.set")));
    row->addWidget(m_defaultButton);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    layout->addLayout(row);
    layout->addWidget(m_tree);
}

void ZxShapeSetPanel::initTree() {
    m_tree->setHeaderHidden(true);
    m_tree->setSelectionMode(QAbstractItemView::NoSelection);
    // Editors are appended in type order, which later lets the position of an editor stand for its
    // type.
    for (int i = 0; i < kDefaultPenCount; ++i) {
        auto* top = new QTreeWidgetItem(m_tree);
        top->setText(0, typeToStringFull(static_cast<eShapeType>(i)));
        auto* child = new QTreeWidgetItem(top);
        // A placeholder pen, shown until setProps or the defaults button supplies one.
        auto* editor = new PropTreeItem(0, QColor(Qt::red), PenSolid);
        m_tree->setItemWidget(child, 0, editor);
        connect(editor, &PropTreeItem::treeItemChanged, this, &ZxShapeSetPanel::onTreeItemChanged);
        m_editors << editor;
    }
    m_tree->expandAll();
}

void ZxShapeSetPanel::setEditor(int i, int width, const QColor& color, ePenStyle style) {
    PropTreeItem* editor = m_editors[i];
    // Without this, setPen could call the slot after the first cell is set and store a
    // half-updated pen. Exactly one connection is removed and restored, so later edits still
    // arrive once.
    disconnect(editor, &PropTreeItem::treeItemChanged, this, &ZxShapeSetPanel::onTreeItemChanged);
    editor->setPen(width, color, style);
    connect(editor, &PropTreeItem::treeItemChanged, this, &ZxShapeSetPanel::onTreeItemChanged);
}

void ZxShapeSetPanel::setProps(const QList<tagShapeProperty>& props) {
    m_props = props;
    // A short list leaves the remaining editors as they were. With 10 pens loaded, a change in
    // editor 12 is ignored by onTreeItemChanged, as m_props has no entry for it.
    for (int i = 0; i < kDefaultPenCount && i < props.size(); ++i)
        setEditor(i, props[i].penWidth, props[i].color, static_cast<ePenStyle>(props[i].penStyle));
}

void ZxShapeSetPanel::onTreeItemChanged() {
    // The editor that changed tells the shape type by its place.
    const int i = m_editors.indexOf(qobject_cast<PropTreeItem*>(sender()));
    if (i < 0 || i >= m_props.size()) return;
    tagShapeProperty prop;
    prop.penWidth = m_editors[i]->getWidth();
    prop.color = m_editors[i]->getColor();
    prop.penStyle = m_editors[i]->getStyle();
    m_props[i] = prop;
}

void ZxShapeSetPanel::onDefBtnClicked() {
    // The list is rebuilt from empty, so it ends with one entry per editor even if fewer pens were
    // loaded before.
    m_props.clear();
    for (int i = 0; i < kDefaultPenCount; ++i) {
        const QColor color = getDefColor(static_cast<eShapeType>(i));
        setEditor(i, 0, color, PenSolid);
        // Only the colour is assigned, so the width and style defaults of tagShapeProperty have to
        // match the 0 and PenSolid shown in the editor.
        tagShapeProperty prop;
        prop.color = color;
        m_props << prop;
    }
}
