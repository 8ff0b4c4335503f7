/*
 * Lays out a panel's header and turns mouse events on it into one signal. Events of the bar, the
 * title and the collapse button pass through eventFilter, which emits switchHideStatus on a
 * release. reset and switchNavBar both end in applySideBar, which sets m_sideBar, the flag
 * eventFilter reads, and rebuilds the layout. The fold state is not kept here; swithIcon is told
 * it.
 */
#include "panels/nav_bar.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>

#include "common/build_constants.h"
#include "panels/tool_button.h"

namespace {

constexpr int kBarHeight = 28;
const char* const kCollapseIcon = ":/images/collapse.png";
const char* const kExpansionIcon = ":/images/expansion.png";
const char* const kCollapseStyle =
    "QPushButton{border:0px;background-color: qlineargradient(spread:reflect, x1:0, y1:0, "
    "x2:0, y2:1, stop:0 rgba(90, 90, 90, 0), stop:1 rgba(50, 50, 50, 0));}";

}  // namespace

ZxNavBar::ZxNavBar(const QIcon& icon, const QString& title, QWidget* parent) : QToolBar(parent) {
    initBar(icon, title);
    setMouseTracking(true);
    installEventFilter(this);
}

void ZxNavBar::initBar(QIcon icon, QString label) {
    m_layout = new QHBoxLayout;
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_title = new ZxToolButton(icon, label, this);
    m_title->installEventFilter(this);
    m_collapse = new QPushButton(QIcon(kCollapseIcon), QString(), this);
    m_collapse->setFlat(true);
    m_collapse->setStyleSheet(kCollapseStyle);
    m_collapse->installEventFilter(this);
    m_container = new QWidget(this);
    setBarStyle(false);
    // Installing the layout moves the title and the collapse button from the bar into the
    // container.
    m_container->setLayout(m_layout);
    addWidget(m_container);
    setFixedHeight(DpiScale(kBarHeight));
    setAutoFillBackground(true);
}

// The side-bar order leaves the collapse button out of the layout, so applySideBar has to hide it;
// the two equal stretches centre the title.
void ZxNavBar::setBarStyle(bool sideBar) {
    // Only the layout's items go; the buttons stay for the new order.
    while (QLayoutItem* item = m_layout->takeAt(0)) delete item;
    if (sideBar) {
        m_layout->addStretch();
        m_layout->addWidget(m_title, 0, Qt::AlignLeft | Qt::AlignVCenter);
        m_layout->addStretch();
    } else {
        m_layout->addWidget(m_title, 0, Qt::AlignLeft | Qt::AlignVCenter);
        m_layout->addStretch();
        m_layout->addWidget(m_collapse, 0, Qt::AlignRight | Qt::AlignVCenter);
    }
}

void ZxNavBar::applySideBar(bool sideBar) {
    m_sideBar = sideBar;
    m_title->hideIcon(sideBar);
    m_collapse->setVisible(!sideBar);
    setBarStyle(sideBar);
}

void ZxNavBar::switchNavBar() {
    applySideBar(!m_sideBar);
}

void ZxNavBar::reset(bool sideBar) {
    applySideBar(sideBar);
}

void ZxNavBar::swithIcon(bool collapsed) {
    m_collapse->setIcon(QIcon(collapsed ? kExpansionIcon : kCollapseIcon));
}

bool ZxNavBar::eventFilter(QObject* watched, QEvent* event) {
    if (m_sideBar) return false;
    const bool ours = watched == this || watched == m_title || watched == m_collapse;
    if (ours && event->type() == QEvent::MouseButtonRelease) emit switchHideStatus();
    // Override cursors stack, so the buttons' own Enter and Leave are left out: they would push
    // and pop extra cursors while the pointer is still on the bar.
    if (watched == this) {
        if (event->type() == QEvent::Enter)
            QApplication::setOverrideCursor(Qt::PointingHandCursor);
        else if (event->type() == QEvent::Leave)
            QApplication::restoreOverrideCursor();
    }
    // False lets the event go on to its widget; the filter only watches.
    return false;
}
