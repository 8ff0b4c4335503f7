/*
 * Assembles a panel from a header and a group box and keeps two independent flags, folded and side
 * bar, that together decide whether the box shows. initPanel calls the two virtual makers, joins
 * their results in one layout and connects the header's switchHideStatus, so a release on the
 * header runs through hideGroupBox to changePanelStatus, which updates box and icon.
 */
#include "panels/panel.h"

#include <QGroupBox>
#include <QVBoxLayout>

#include "common/build_constants.h"
#include "panels/nav_bar.h"

namespace {

constexpr int kSideBarMaxWidth = 320;
constexpr int kDockMaxWidth = 640;

}  // namespace

ZxPanel::ZxPanel(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
}

// initPanel runs inside the base constructor here, so the virtual calls reach ZxPanel's own
// initNavBar and initGroupBox, not an override.
ZxPanel::ZxPanel(const QString& title, const QString& iconFile, QWidget* parent)
    : QWidget(nullptr), m_keptParent(parent), m_iconPath(iconFile), m_title(title) {
    setAutoFillBackground(true);
    initPanel();
    if (parent) setParent(parent);
}

void ZxPanel::initNavBar() {
    makeNavBar(m_iconPath, m_title);
}

void ZxPanel::initGroupBox() {
    m_bodyLayout = new QVBoxLayout;
    setGroupBoxLayout(m_bodyLayout);
}

void ZxPanel::makeNavBar(const QString& iconPath, const QString& title) {
    m_iconPath = iconPath;
    m_title = title;
    m_header = new ZxNavBar(initIcon(iconPath), title, m_keptParent);
}

void ZxPanel::setGroupBoxLayout(QLayout* layout) {
    m_groupBox = new QGroupBox;
    m_groupBox->setLayout(layout);
}

void ZxPanel::initPanel() {
    initNavBar();
    if (m_header) connect(m_header, &ZxNavBar::switchHideStatus, this, &ZxPanel::hideGroupBox);
    initGroupBox();
    m_layout = new QVBoxLayout;
    if (m_header) {
        m_header->setStyleSheet(";");
        m_layout->addWidget(m_header);
    }
    if (m_groupBox) {
        m_groupBox->setAlignment(Qt::AlignTop);
        m_groupBox->setStyleSheet(";");
        m_layout->addWidget(m_groupBox);
    }
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    setLayout(m_layout);
    setStyleSheet("color:rgb(38, 38, 38);");
}

QIcon ZxPanel::initIcon(const QString& path) {
    QIcon icon;
    icon.addFile(path, QSize(), QIcon::Normal, QIcon::Off);
    icon.addFile(path, QSize(), QIcon::Disabled, QIcon::Off);
    return icon;
}

void ZxPanel::hideGroupBox() {
    changePanelStatus();
}

void ZxPanel::changePanelStatus() {
    if (m_sideBar) return;
    m_collapsed = !m_collapsed;
    if (m_groupBox) m_groupBox->setVisible(!m_collapsed);
    if (m_header) m_header->swithIcon(m_collapsed);
    // Called last, so an override already sees the new m_collapsed and the updated header.
    hideStatusChanged();
}

void ZxPanel::setExpanded(bool expanded) {
    if (expanded != isExpanded()) changePanelStatus();
}

void ZxPanel::setWidthFor(bool sideBar) {
    setMaximumWidth(DpiScale(sideBar ? kSideBarMaxWidth : kDockMaxWidth));
}

// m_collapsed is left alone: a folded panel shows its box in the side bar and is folded again on
// return to the dock.
void ZxPanel::reset(bool sideBar) {
    m_sideBar = sideBar;
    if (m_header) m_header->reset(sideBar);
    if (m_groupBox) m_groupBox->setVisible(groupBoxShown());
    setWidthFor(sideBar);
}

void ZxPanel::switchNavBar() {
    m_sideBar = !m_sideBar;
    if (m_groupBox) m_groupBox->setVisible(groupBoxShown());
    // The header toggles a flag of its own, so both flags must agree beforehand; reset sets them
    // to one value.
    if (m_header) m_header->switchNavBar();
    setWidthFor(m_sideBar);
}

void ZxPanel::setEnable(bool enable) {
    if (m_groupBox) m_groupBox->setEnabled(enable);
}
