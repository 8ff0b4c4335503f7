/*
 * Shows one right-aligned button and passes its click on as hideDock. The widget folds nothing
 * itself, so whoever owns the dock must connect that signal.
 */
#include "shell/dock_title.h"

#include <QDockWidget>
#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>

ZxDockTitle::ZxDockTitle(eDockType type, QWidget* parent) : QWidget(parent), m_type(type) {
    setStyleSheet(QStringLiteral(";"));
    auto* hide = new QPushButton;
    hide->setMinimumSize(20, 20);
    hide->setIcon(QIcon(QStringLiteral(":/images/hide.png")));
    hide->setStyleSheet(QStringLiteral("border: 0px"));
    connect(hide, &QPushButton::clicked, this, &ZxDockTitle::hideDock);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    layout->addWidget(hide);
}

void ZxDockTitle::onClickClose() {
    // The cast succeeds only while the parent is a QDockWidget, as setTitleBarWidget arranges;
    // closeDock is emitted either way.
    if (auto* dock = qobject_cast<QDockWidget*>(parentWidget())) dock->close();
    emit closeDock(m_type);
}
