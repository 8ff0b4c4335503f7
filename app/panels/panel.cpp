#include "panels/panel.h"

#include <QIcon>
#include <QToolButton>
#include <QVBoxLayout>

#include "shell/build_constants.h"

namespace {

// The width of a panel in the side bar's popup.
constexpr int kPopupWidth = 260;

}  // namespace

ZxPanel::ZxPanel(const QString& title, const QString& iconFile, QWidget* parent)
    : QWidget(parent),
      m_title(title),
      m_iconFile(iconFile),
      m_header(new QToolButton),
      m_body(new QWidget),
      m_bodyLayout(new QVBoxLayout(m_body)) {
    m_header->setText(title);
    m_header->setIcon(QIcon(iconFile));
    m_header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_header->setAutoRaise(true);
    m_header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_header, &QToolButton::clicked, this, [this] {
        if (!m_sideBarHeader) setExpanded(!m_expanded);
    });
    m_bodyLayout->setContentsMargins(DpiScale(6), 0, DpiScale(6), DpiScale(4));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(m_body);
    showHeader();
}

void ZxPanel::showHeader() {
    // The docked header shows whether the body is folded; the side bar's
    // header is a title.
    m_header->setArrowType(m_sideBarHeader ? Qt::NoArrow
                                           : (m_expanded ? Qt::DownArrow : Qt::RightArrow));
}

void ZxPanel::switchNavBar() {
    m_sideBarHeader = !m_sideBarHeader;
    showHeader();
}

void ZxPanel::reset(bool inSideBar) {
    m_inSideBar = inSideBar;
    if (inSideBar) {
        setFixedWidth(DpiScale(kPopupWidth));
        setExpanded(true);
    } else {
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

void ZxPanel::setExpanded(bool expanded) {
    if (expanded == m_expanded) return;
    m_expanded = expanded;
    m_body->setVisible(expanded);
    showHeader();
    expandedChanged();
}
