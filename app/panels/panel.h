#pragma once
// A parameter panel of the control dock: a header that folds its body away
// and back, and the icon file and title that the dock bar shows for it.
// This least form has the header and an empty body for the panel's own
// controls; the camera parameter panels come with the panels room.
#include <QString>
#include <QWidget>

class QToolButton;
class QVBoxLayout;

class ZxPanel : public QWidget {
    Q_OBJECT
  public:
    ZxPanel(const QString& title, const QString& iconFile, QWidget* parent = nullptr);

    const QString& title() const { return m_title; }
    const QString& iconFile() const { return m_iconFile; }

    // Switches the header between its docked form (a button that folds the
    // body) and its side-bar form (the title alone).
    void switchNavBar();
    bool sideBarHeader() const { return m_sideBarHeader; }
    // Prepares the panel for the side bar's popup (true) or the dock: in the
    // popup the body is always shown, at a fixed width.
    void reset(bool inSideBar);
    bool inSideBar() const { return m_inSideBar; }

    void setExpanded(bool expanded);
    bool isExpanded() const { return m_expanded; }

  protected:
    // Where a panel puts its controls.
    QVBoxLayout* body() const { return m_bodyLayout; }
    // Called after the body was folded or unfolded.
    virtual void expandedChanged() {}

  private:
    void showHeader();

    QString m_title;
    QString m_iconFile;
    QToolButton* m_header;
    QWidget* m_body;
    QVBoxLayout* m_bodyLayout;
    bool m_expanded = true;
    bool m_sideBarHeader = false;
    bool m_inSideBar = false;
};
