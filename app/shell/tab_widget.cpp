/*
 * Closes view tabs and asks about unsaved work first. The tab bar's close button, its context
 * menu, a left double click and the two slots lead to closeWidgetAt() or closeAll(), which settle
 * the save question and then hand over to closeView(). That step tells the view to close, takes
 * its tab away and deletes it, so a view pointer is dead afterwards. discardView() goes there
 * directly, without a question.
 */
#include "shell/tab_widget.h"

#include <QMenu>
#include <QMouseEvent>
#include <QTabBar>

#include "common/build_constants.h"
#include "common/map_loader.h"
#include "common/message_box.h"
#include "views/view.h"

namespace {

constexpr unsigned kAskOne = MsgYes | MsgNo | MsgCancel;
constexpr unsigned kAskMany = kAskOne | MsgYesToAll | MsgNoToAll;

unsigned askToSave(QWidget* parent, unsigned buttons) {
    ZxMessageBox box(parent, g_ml->value("IDD_PROMTSAVE.com"), buttons, MsgYes);
    return box.display();
}

}  // namespace

ZxTabWidget::ZxTabWidget(QWidget* parent) : QTabWidget(parent) {
    setTabsClosable(true);
    setUsesScrollButtons(true);
    setStyleSheet(QStringLiteral(
        "QStackedWidget{background-color:rgb(171,171,171);border:none;}"
        "QTabBar::tab{background-color:white; color:black;}QTabBar:tab:selected{background-color:"
        "qlineargradient(spread:pad,x1:0,y1:0,x2:0,y2:1,stop:0 rgb(64, 132, 235),stop:1 rgb(20, "
        "94, 205));color:white;}QTabBar:close-button{image:url(:/images/close.svg)}"));
    tabBar()->setContextMenuPolicy(Qt::CustomContextMenu);
    tabBar()->installEventFilter(this);
    connect(tabBar(), &QWidget::customContextMenuRequested, this, &ZxTabWidget::onTabBarMenu);
    connect(this, &QTabWidget::tabCloseRequested, this, &ZxTabWidget::closeWidgetAt);
}

// The menu acts on the tab it was opened on; opened beside the tabs, on the
// current one.
void ZxTabWidget::onTabBarMenu(const QPoint& position) {
    // tabAt() gives -1 beside the tabs. The index is fixed before the menu opens, and both actions
    // capture it by value.
    const int clicked = tabBar()->tabAt(position);
    const int index = clicked >= 0 ? clicked : currentIndex();
    QMenu menu(this);
    menu.addAction(g_ml->value("nccls"), this, [this, index] { closeWidgetAt(index); });
    menu.addAction(g_ml->value("nccla"), this, [this, index] { closeAll(index); });
    menu.exec(tabBar()->mapToGlobal(position));
}

// Installed on the tab bar by the constructor. Returning true swallows the double click once its
// tab is gone; false lets the bar handle other buttons and clicks beside the tabs.
bool ZxTabWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched != tabBar() || event->type() != QEvent::MouseButtonDblClick)
        return QTabWidget::eventFilter(watched, event);
    const auto* click = static_cast<QMouseEvent*>(event);
    const int index = tabBar()->tabAt(click->pos());
    if (click->button() != Qt::LeftButton || index < 0) return false;
    closeWidgetAt(index);
    return true;
}

void ZxTabWidget::onCloseAct() {
    closeWidgetAt(currentIndex());
}

void ZxTabWidget::onCloseOtherAct() {
    closeAll(currentIndex());
}

void ZxTabWidget::closeWidgetAt(int index) {
    // widget() gives null for an index out of range, so currentIndex() == -1 with no tabs ends
    // here, as does a page that is not a ZxView.
    auto* view = qobject_cast<ZxView*>(widget(index));
    if (!view) return;
    bool save = false;
    if (view->saveEnabled()) {
        const unsigned answer = askToSave(this, kAskOne);
        // Cancel leaves the view and its tab untouched.
        if (answer == MsgCancel) return;
        save = answer == MsgYes;
    }
    closeView(index, view, save);
}

bool ZxTabWidget::closeAll(int keep) {
    unsigned remembered = 0;  // Yes to all or No to all, once answered
    // Runs from the last tab down, because removeTab() shifts the tabs behind the removed one.
    // With four tabs and keep = 1 it closes 3, 2 and 0, and `keep` still names the same tab when
    // it is reached.
    for (int index = count() - 1; index >= 0; --index) {
        auto* view = qobject_cast<ZxView*>(widget(index));
        if (index == keep || !view) continue;
        bool save = false;
        if (remembered) {
            save = remembered == MsgYesToAll;
        } else if (view->saveEnabled()) {
            // Index 0 is the last tab visited, so an answer for the remaining tabs would have
            // nothing left to apply to.
            const unsigned answer = askToSave(this, index == 0 ? kAskOne : kAskMany);
            // Tabs closed before the cancel stay closed.
            if (answer == MsgCancel) return false;
            if (answer == MsgYesToAll || answer == MsgNoToAll) remembered = answer;
            save = answer == MsgYes || answer == MsgYesToAll;
        }
        closeView(index, view, save);
    }
    return true;
}

void ZxTabWidget::closeView(int index, ZxView* view, bool save) {
    view->closeView(save);
    // removeTab() only detaches the page and does not delete it, hence the delete that follows.
    // The view closes first, while it still has its tab.
    removeTab(index);
    delete view;
}

void ZxTabWidget::discardView(ZxView* view) {
    const int index = indexOf(view);
    if (index >= 0) closeView(index, view, false);
}

void ZxTabWidget::setToSave(const bool& unsaved) {
    const int index = currentIndex();
    QString title = tabText(index);
    // With no current tab the title is empty and there is nothing to mark.
    if (title.isEmpty()) return;
    if (unsaved) {
        // Repeated calls must not pile up markers.
        if (!title.endsWith(QLatin1Char('*'))) setTabText(index, title + QLatin1Char('*'));
    } else {
        setTabText(index, title.remove(QLatin1Char('*')));
    }
}
