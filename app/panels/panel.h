#pragma once
// A parameter panel of the control dock: a header (ZxNavBar) above an
// untitled group box with the panel's controls. A click on the header folds
// the group box away or back; in the side bar's presentation the header
// shows the title alone and the group box is always shown.
//
// A concrete panel constructs this base without a parent, keeps the parent
// it was given for its header, makes its header in initNavBar and its group
// box in initGroupBox, and calls initPanel last. The two-argument form is
// the least panel the control panel shows where no concrete panel exists
// yet: a header with the given title and icon above an empty body.
#include <QIcon>
#include <QString>
#include <QWidget>

class QGroupBox;
class QVBoxLayout;
class ZxNavBar;

class ZxPanel : public QWidget {
    Q_OBJECT
  public:
    explicit ZxPanel(QWidget* parent = nullptr);
    ZxPanel(const QString& title, const QString& iconFile, QWidget* parent = nullptr);

    virtual bool isCollapse() const { return m_collapsed; }
    // Folds or unfolds, as a header click does; nothing in the side bar.
    void changePanelStatus();
    void reset(bool sideBar);
    void switchNavBar();
    // The group box only: the header stays clickable.
    void setEnable(bool enable);
    // The file both as the normal and the disabled icon, so the always
    // disabled title button shows it in colour.
    static QIcon initIcon(const QString& path);

    const QString& title() const { return m_title; }
    const QString& iconFile() const { return m_iconPath; }
    bool inSideBar() const { return m_sideBar; }
    bool sideBarHeader() const { return m_sideBar; }
    // Not folded by the user (the side bar shows the box either way).
    bool isExpanded() const { return !m_collapsed; }
    void setExpanded(bool expanded);
    // Whether the controls are shown now.
    bool groupBoxShown() const { return m_sideBar || !m_collapsed; }

    ZxNavBar* navBar() const { return m_header; }
    QGroupBox* groupBox() const { return m_groupBox; }

  protected:
    virtual void initNavBar();
    virtual void initGroupBox();
    // After every fold or unfold.
    virtual void hideStatusChanged() {}
    void initPanel();

    // Helpers for the concrete panels' initNavBar and initGroupBox.
    void makeNavBar(const QString& iconPath, const QString& title);
    void setGroupBoxLayout(QLayout* layout);

    // The least panel's body, where a stand-in puts its controls.
    QVBoxLayout* body() const { return m_bodyLayout; }

    QWidget* m_keptParent = nullptr;

  private slots:
    void hideGroupBox();

  private:
    void setWidthFor(bool sideBar);

    ZxNavBar* m_header = nullptr;
    QGroupBox* m_groupBox = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QVBoxLayout* m_bodyLayout = nullptr;
    QString m_iconPath;
    QString m_title;
    bool m_collapsed = false;
    bool m_sideBar = false;
};
