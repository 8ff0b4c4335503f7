#pragma once
// The editors inside the cells of the measurement table and the rows of the
// property dialog: icon buttons for the visibility and the lock, the label
// choice, the pen's width, colour and style, and values shown as text and
// edited in place (one-line and multi-line texts, numbers, points).
#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QList>
#include <QPointF>
#include <QPushButton>
#include <QSpinBox>
#include <QString>
#include <QStringList>

#include "measure/shapes/measure_types.h"
#include "measure/shapes/shape_item.h"

class QLineEdit;

class CButtonItem : public QPushButton {
    Q_OBJECT
  public:
    CButtonItem(bool selected, QWidget* parent);
    virtual void setSelected(const bool& selected);
    bool isSelected() const { return m_selected; }

  signals:
    void buttonStateDidChange();

  public slots:
    void onClicked();

  protected:
    bool m_selected = false;
};

// Shown or hidden: ":/images/visible.png" or ":/images/unvisible.png".
class VisibleItem : public CButtonItem {
    Q_OBJECT
  public:
    VisibleItem(bool selected, QWidget* parent);
    static QIcon stateIcon(bool selected);
    void setSelected(const bool& selected) override;
};

// Locked or not: ":/images/lock.png" or ":/images/unlock.png".
class LockItem : public CButtonItem {
    Q_OBJECT
  public:
    LockItem(bool selected, QWidget* parent);
    static QIcon stateIcon(bool selected);
    void setSelected(const bool& selected) override;
};

// The texts of the label box for a shape offering `offered`: "None", "All
// support", then one entry per label item offered, whose bits go to `bits`
// (those of entry 2 onwards).
QStringList labelEntryTexts(tagShapeLabel offered, QList<tagShapeLabel>* bits);
// The entry that shows `shown` among those entries; the count of entries
// when none does.
int labelEntryIndex(tagShapeLabel offered, tagShapeLabel shown, const QList<tagShapeLabel>& bits);

// "None", "All support", then one entry per label item the shape offers.
class LabelItem : public QComboBox {
    Q_OBJECT
  public:
    explicit LabelItem(QWidget* parent);
    void setShapeLabel(const tagShapeLabel& offered);
    void setShowLabel(const tagShapeLabel& shown);
    tagShapeLabel shapeLabel() const { return m_shapeLabel; }
    tagShapeLabel showLabel() const { return m_showLabel; }

  signals:
    void labelStatesDidChange();

  private slots:
    void onCurrentIndexChanged(int index);

  private:
    tagShapeLabel m_shapeLabel = 0;
    tagShapeLabel m_showLabel = 0;
    QList<tagShapeLabel> m_entryBits;  // the bit of entry 2 onwards
};

class PenWidthItem : public QSpinBox {
    Q_OBJECT
  public:
    PenWidthItem(int width, QWidget* parent);

  signals:
    void penWidthDidChange();
};

// A closed palette of 21 named colours shown as swatches.
class PenColorItem : public QComboBox {
    Q_OBJECT
  public:
    PenColorItem(QColor color, QWidget* parent);
    static const QStringList& palette();
    // The first palette entry with the colour's red, green and blue, else 0.
    static int paletteIndexOf(const QColor& color);
    static QIcon swatch(int index);
    void setPenColor(const QColor& color);
    int getColorFromQColor(QColor color) const { return paletteIndexOf(color); }
    static bool compareColors(QColor a, QColor b);
    // The palette colour of the current entry.
    QColor penColor() const;
    const QStringList& colorNames() const { return palette(); }

  signals:
    void penColorDidChange();
};

class PenStyleItem : public QComboBox {
    Q_OBJECT
  public:
    PenStyleItem(ePenStyle style, QWidget* parent);
    // The line drawn for a style; a null icon outside the five.
    static QIcon styleIcon(int style);

  signals:
    void penStyleDidChange();
};

// A text (kinds 6 and 7) or number (kind 8) shown as a label and edited in
// place: a line editor over the label, or the text dialog for kind 7.
class InfoBaseItem : public QLabel {
    Q_OBJECT
  public:
    InfoBaseItem(eItemType type, QWidget* parent);
    // What the label shows for a text and for a number.
    static QString stringText(const QString& s, bool editable);
    static QString numberText(double v);
    void setString(const QString& s);
    void setNumber(const double& v);
    void setEditState(bool editing);
    const QString& string() const { return m_string; }
    double number() const { return m_number; }
    void setEditable(bool editable) { m_editable = editable; }
    void setLocked(bool locked) { m_locked = locked; }
    bool isEditing() const { return m_editing; }
    QLineEdit* lineEdit() const { return m_edit; }

  signals:
    void contentDidChange();

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private slots:
    void onEditingFinish();

  private:
    eItemType m_itemType;
    bool m_editable = false;
    bool m_locked = false;
    bool m_editing = false;
    QLineEdit* m_edit;
    QString m_string;
    double m_number = -1;
};

// A point shown as "(", x, ",", y and ")"; (0, 0) shows "--" alone.
class InfoPointItem : public QWidget {
    Q_OBJECT
  public:
    explicit InfoPointItem(QWidget* parent);
    void setPoint(const QPointF& p);
    QPointF point() const { return m_point; }
    void beginEdit(bool first);
    void setEditable(bool editable);
    void setLocked(bool locked);
    InfoBaseItem* xItem() const { return m_xItem; }
    InfoBaseItem* yItem() const { return m_yItem; }

  signals:
    void pointChannged();

  private slots:
    void onBaseContentChanged();

  private:
    QPointF m_point;
    InfoBaseItem* m_xItem;
    InfoBaseItem* m_yItem;
    QLabel* m_open;
    QLabel* m_comma;
    QLabel* m_close;
};
