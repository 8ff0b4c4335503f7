#pragma once
// The narrow bar that stands in for the folded control dock: one button per
// parameter panel, each opening its panel in a popup beside the bar;
// clicking the shown panel's button again closes the popup. Its first
// button unfolds the dock again.
#include <QList>
#include <QToolBar>

class QAction;
class QActionGroup;
class QVBoxLayout;
class ZxPanel;

class ZxDockBar : public QToolBar {
    Q_OBJECT
  public:
    explicit ZxDockBar(QWidget* parent = nullptr);

    // Appends a button for the panel, before the marker that ends the list.
    void addItem(ZxPanel* panel);
    // Hides the popup and removes every panel button.
    void resetBar();

    const QList<ZxPanel*>& panels() const { return m_panels; }
    // The panel in the popup, or none.
    ZxPanel* shownPanel() const { return m_shown; }
    QWidget* popup() const { return m_popup; }
    QList<QAction*> panelActions() const;

  public slots:
    void onActionTriggered(QAction* action);
    void onHide();

  signals:
    void sideBarHidden(const bool& hidden);

  private:
    void placePopup(QAction* action);

    QAction* m_marker;
    QActionGroup* m_group;
    QList<ZxPanel*> m_panels;
    ZxPanel* m_shown = nullptr;
    QWidget* m_popup;
    QVBoxLayout* m_popupLayout;
};
