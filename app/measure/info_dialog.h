#pragma once
// The property dialog of one shape: its type, name, visibility and lock,
// the measures it has (and only those), and its pen. OK without a change
// counts as Cancel; after an accepted run m_shapeItem holds the edited row.
#include <QDialog>
#include <QStringList>

#include "measure/shapes/shape_item.h"

class InfoTable;
class LabelItem;
class PenColorItem;
class PenStyleItem;
class PenWidthItem;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class ZxMeasureItem;

class InfoDialog : public QDialog {
    Q_OBJECT
  public:
    explicit InfoDialog(QWidget* parent);

    void setShapeItem(const tagShapeItem& item);
    void fillTableItems(int firstRow, int column, const tagShapeItem& item);
    // The row as the dialog's editors show it now.
    tagShapeItem curShapeItem() const;

    tagShapeItem m_shapeItem;

    // What tests drive.
    QLineEdit* nameEdit() const { return m_nameEdit; }
    QCheckBox* visibleBox() const { return m_visibleBox; }
    QCheckBox* lockBox() const { return m_lockBox; }
    InfoTable* measureTable() const { return m_measureTable; }
    ZxMeasureItem* measureRow(int row) const;
    PenWidthItem* penWidthItem() const { return m_penWidthItem; }
    PenColorItem* penColorItem() const { return m_penColorItem; }
    PenStyleItem* penStyleItem() const { return m_penStyleItem; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

  private slots:
    void onLockBoxToggled(bool locked);
    void onAccepted();

  private:
    QStringList m_measureLabels;
    QLabel* m_typeLabel;
    QLineEdit* m_nameEdit;
    QCheckBox* m_visibleBox;
    QCheckBox* m_lockBox;
    InfoTable* m_measureTable;
    PenWidthItem* m_penWidthItem;
    PenColorItem* m_penColorItem;
    PenStyleItem* m_penStyleItem;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    // The colour editor was changed since the row was loaded: only then
    // does the palette's colour replace the shape's own.
    bool m_colorChosen = false;
};
