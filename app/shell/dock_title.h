#pragma once
// The title bar of the control dock: one button that folds the dock away.
#include <QWidget>

class ZxDockTitle : public QWidget {
    Q_OBJECT
  public:
    enum eDockType : int { DockNone = 0, DockControl = 1 };

    ZxDockTitle(eDockType type, QWidget* parent = nullptr);
    QSize minimumSizeHint() const override { return QSize(10, 20); }

  public slots:
    void onClickClose();

  signals:
    void hideDock();
    void closeDock(int dockType);

  private:
    eDockType m_type;
};
