#pragma once
// The header of a parameter panel: the panel's icon and title, and a button
// showing whether the panel is folded. A release anywhere on it asks the
// panel to fold or unfold; in the side bar it shows the title alone,
// centred, and asks nothing.
#include <QToolBar>

class QHBoxLayout;
class QPushButton;
class ZxToolButton;

class ZxNavBar : public QToolBar {
    Q_OBJECT
  public:
    ZxNavBar(const QIcon& icon, const QString& title, QWidget* parent);

    void switchNavBar();
    void reset(bool sideBar);
    // Shows the folded or the unfolded icon.
    void swithIcon(bool collapsed);

    bool inSideBar() const { return m_sideBar; }
    ZxToolButton* titleButton() const { return m_title; }
    QPushButton* collapseButton() const { return m_collapse; }

  signals:
    void switchHideStatus();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private slots:
    void initBar(QIcon icon, QString label);

  private:
    void setBarStyle(bool sideBar);
    void applySideBar(bool sideBar);

    QWidget* m_container = nullptr;
    QHBoxLayout* m_layout = nullptr;
    ZxToolButton* m_title = nullptr;
    QPushButton* m_collapse = nullptr;
    bool m_sideBar = false;
};
