#pragma once
// The default-pen page of the options dialog: one pen editor per shape type
// (Rect to CalibrationLine), a defaults button, and the pens as edited in
// `m_props`, which the main window reads back when the dialog is accepted.
#include <QList>
#include <QWidget>

#include "measure/shapes/measure_types.h"

class PropTreeItem;
class QPushButton;
class QTreeWidget;

class ZxShapeSetPanel : public QWidget {
    Q_OBJECT
  public:
    explicit ZxShapeSetPanel(QWidget* parent = nullptr);

    // Loads the 25 pens; the editors' change signals do not reach m_props.
    void setProps(const QList<tagShapeProperty>& props);
    const QList<tagShapeProperty>& props() const { return m_props; }

    QTreeWidget* tree() const { return m_tree; }
    PropTreeItem* editor(int type) const { return m_editors.value(type); }
    QPushButton* defaultButton() const { return m_defaultButton; }

    QList<tagShapeProperty> m_props;

  private slots:
    void onDefBtnClicked();
    void onTreeItemChanged();

  private:
    void initTree();
    // Sets editor i without its change reaching m_props.
    void setEditor(int i, int width, const QColor& color, ePenStyle style);

    QTreeWidget* m_tree;
    QPushButton* m_defaultButton;
    QList<PropTreeItem*> m_editors;
};
