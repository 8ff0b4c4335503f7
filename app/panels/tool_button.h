#pragma once
// The title of a panel's header: icon and text on a button that is always
// disabled, so it reads as a label; clicks on it reach the panel through the
// header's event filter. It keeps its icon so the side bar can hide it and
// the dock show it again.
#include <QIcon>
#include <QToolButton>

class ZxToolButton : public QToolButton {
    Q_OBJECT
  public:
    ZxToolButton(const QIcon& icon, const QString& text, QWidget* parent);

    void hideIcon(bool hide);

  private:
    QIcon m_icon;
};
