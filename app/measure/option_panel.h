#pragma once
// The settings page that chooses which measurement columns are shown.
#include <QList>
#include <QWidget>

class QListWidget;
class QListWidgetItem;

class ZxOptionPanel : public QWidget {
    Q_OBJECT
  public:
    explicit ZxOptionPanel(QWidget* parent = nullptr);

    // Applied only when the list has one entry per column.
    void setStates(const QList<bool>& states);
    QList<bool> getStates() const;

  private slots:
    void onItemClicked(QListWidgetItem* item);

  private:
    QListWidget* m_list;
};
