// The main window's construction: members, dialogs, bars, docks and the
// announcement to both libraries.
#include "shell/main_window.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDockWidget>
#include <QKeySequence>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "camera/control/ctrl_panel.h"
#include "common/build_constants.h"
#include "common/map_loader.h"
#include "measure/measure_bar.h"
#include "measure/measure_info.h"
#include "panels/capture/auto_capture_dlg.h"
#include "panels/capture/trigger_option_dlg.h"
#include "shell/adv_bar.h"
#include "shell/dock_bar.h"
#include "shell/dock_title.h"
#include "shell/set_dlg.h"
#include "shell/status_bar_item.h"
#include "shell/tab_widget.h"

// A null g_mw, or one that points to a host of another class, gives null, so callers have to check
// the result.
MainWindow* theMainWindow() {
    return dynamic_cast<MainWindow*>(g_mw);
}

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    // Queued connections can carry these enums only once they are registered; without that Qt
    // prints a warning and the slot is not called.
    qRegisterMetaType<eErrors>();
    qRegisterMetaType<eWarnings>();
    // Comes first because the steps below hand members such as m_lang, m_saveParam, m_ioParam and
    // m_calibrations on to the dialogs and bars.
    loadSettings();
    // Set before any child is built, so child constructors can already reach the window. Its
    // widget pointers are still null at this point, so code called through g_mw during
    // construction must not rely on them.
    g_mw = this;
    setMeasureEnv(this);
    // The translation table learns the stored language from the window.
    if (g_ml) g_ml->init(m_lang, QCoreApplication::applicationDirPath());

    m_setDlg = new ZxSetDlg(this);
    m_triggerOptionDlg = new ZxTriggerOptionDlg(this);
    connect(m_triggerOptionDlg, &ZxTriggerOptionDlg::counterReset, this,
            &MainWindow::onTriggerCounterReset);
    m_triggerOptionDlg->setTriggerShowMode(m_triggerShowMode);
    m_triggerOptionDlg->setParams(m_saveParam);
    m_triggerOptionDlg->setIOParam(m_ioParam);
    m_autoCaptureDlg = new ZxAutoCaptureDlg(this);

    // The order matters: the control panel connects to the status items and the tool bar connects
    // to m_ctrlPanel, so each must exist by then. A connect with a null object fails with no more
    // than a run-time warning.
    createStatusBar();
    createControlPanel();
    createDisplayPanel();
    createToolBar();
    setStyleSheet(QStringLiteral(";"));

    // Done after the widgets are built, so a notification from a library finds them in place.
    announceToLibraries();
    setFocusPolicy(Qt::ClickFocus);
    // The control dock runs the full height; the measurement dock spans
    // only the part right of it.
    setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
}

void MainWindow::createStatusBar() {
    m_recordItem = new ZxStatusBarItem(QString());
    m_fpsItem = new ZxStatusBarItem(QString());
    m_tempItem = new ZxStatusBarItem(QString());
    m_canvasSizeItem = new ZxStatusBarItem(QString());
    m_resolutionItem = new ZxStatusBarItem(QString());
    m_autoCapItem = new ZxStatusBarItem(QString());
    connect(m_resolutionItem, &ZxStatusBarItem::itemDoubleClicked, this,
            &MainWindow::onResLabelDoubleClicked);
    // This list, not the order of creation above, sets the display order from left to right.
    // Permanent items sit at the right end, where temporary messages do not cover them, and the
    // status bar becomes their parent.
    for (ZxStatusBarItem* item :
         {m_autoCapItem, m_recordItem, m_fpsItem, m_tempItem, m_canvasSizeItem, m_resolutionItem})
        statusBar()->addPermanentWidget(item, 0);
}

void MainWindow::createControlPanel() {
    m_dockBar = new ZxDockBar(this);
    // Starts hidden because the dock starts unfolded. The title's button leads to onHideSideDocks
    // and the first button of this bar to onShowSideDocks, so the two connections below form a
    // pair.
    m_dockBar->hide();
    addToolBar(Qt::LeftToolBarArea, m_dockBar);
    connect(m_dockBar, &ZxDockBar::sideBarHidden, this, &MainWindow::onShowSideDocks);

    m_ctrlDock = new QDockWidget(g_ml->value("ids_camera"), this);
    m_ctrlDock->setAllowedAreas(Qt::LeftDockWidgetArea);
    // Closable alone leaves out movable and floatable, so the user cannot drag the dock away from
    // the left edge.
    m_ctrlDock->setFeatures(QDockWidget::DockWidgetClosable);
    // Needs no parent here: setTitleBarWidget gives it to the dock, which also lets onClickClose
    // find the dock as its parent.
    auto* title = new ZxDockTitle(ZxDockTitle::DockControl);
    m_ctrlDock->setTitleBarWidget(title);
    addDockWidget(Qt::LeftDockWidgetArea, m_ctrlDock);

    m_ctrlPanel = new ZxCtrlPanel(this);
    // The panel's texts go straight into the status items, with no slot of the window in between.
    connect(m_ctrlPanel, &ZxCtrlPanel::notifyFpsInfo, m_fpsItem, &ZxStatusBarItem::setContent);
    connect(m_ctrlPanel, &ZxCtrlPanel::notifyRecordInfo, m_recordItem,
            &ZxStatusBarItem::setContent);
    connect(m_ctrlPanel, &ZxCtrlPanel::notifyAutoCapInfo, m_autoCapItem,
            &ZxStatusBarItem::setContent);
    connect(m_ctrlPanel, &ZxCtrlPanel::notifyTempInfo, m_tempItem, &ZxStatusBarItem::setContent);
    connect(m_ctrlPanel, &ZxCtrlPanel::notifyProfileInfo, this, &MainWindow::onNotifyProfile);
    connect(m_ctrlPanel, &ZxCtrlPanel::errorOccured, this, &MainWindow::handleError);
    connect(m_ctrlPanel, &ZxCtrlPanel::warnOccured, this, &MainWindow::handleWarning);
    connect(m_ctrlPanel, &ZxCtrlPanel::openTriggerOptionDlg, this,
            &MainWindow::onOpenTriggerOptionDlg);
    // The toolbar's time-lapse action triggers the same slot. It takes no argument that would tell
    // a finished run from a click.
    connect(m_ctrlPanel, &ZxCtrlPanel::autoCaptureFinished, this, &MainWindow::onAutoCap);
    connect(title, &ZxDockTitle::hideDock, this, &MainWindow::onHideSideDocks);

    m_ctrlDock->setWidget(m_ctrlPanel);
    m_ctrlDock->raise();
    reLayoutActions();
}

void MainWindow::createDisplayPanel() {
    // Has no widget yet; setLayout at the end of this method installs it on the central widget,
    // which then becomes the parent of the tabs and the button.
    auto* layout = new QVBoxLayout;
    m_tabWidget = new ZxTabWidget(this);
    // Connected while there are no tabs, so adding the first one also reaches onCurTabChanged.
    connect(m_tabWidget, &QTabWidget::currentChanged, this, &MainWindow::onCurTabChanged);
    layout->addWidget(m_tabWidget);

    m_infoBtn = new QToolButton;
    m_infoBtn->setFixedSize(DpiScale(20), DpiScale(12));
    m_infoBtn->setStyleSheet(
        QStringLiteral("QToolButton:hover{ background:light gray } QToolButton{ "
                       "border-radius:6px; background:transparent}"));
    layout->addWidget(m_infoBtn, 0, Qt::AlignHCenter);

    m_measureInfo = new ZxMeasureInfo;
    m_measureInfo->setShapeItemStates(m_measureStates);
    m_measureTabs = new QTabWidget;
    m_measureTabs->setTabPosition(QTabWidget::South);
    m_measureTabs->addTab(m_measureInfo, g_ml->value("ids_measurement"));

    m_measureDock = new QDockWidget(this);
    m_measureDock->setAllowedAreas(Qt::BottomDockWidgetArea);
    m_measureDock->setFeatures(QDockWidget::DockWidgetClosable);
    // An empty widget replaces the standard title bar, so the dock shows neither a title nor a
    // close button.
    m_measureDock->setTitleBarWidget(new QWidget);
    addDockWidget(Qt::BottomDockWidgetArea, m_measureDock);
    m_measureDock->setWidget(m_measureTabs);

    // The up arrow goes with the hidden dock as the starting state; change one and the other has
    // to follow.
    m_infoBtn->setArrowType(Qt::UpArrow);
    m_measureDock->hide();
    // Read after setWidget so that the hint takes the table into account; a hidden dock can still
    // answer it.
    m_measureDockHeight = m_measureDock->sizeHint().height();

    connect(m_infoBtn, &QToolButton::clicked, this, &MainWindow::onInfoBtnClicked);
    connect(m_measureInfo, &ZxMeasureInfo::postTableMsg, this, &MainWindow::onRecvTableMsg);

    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* central = new QWidget;
    central->setLayout(layout);
    setCentralWidget(central);
}

void MainWindow::createToolBar() {
    // Turns off QMainWindow's own right-click menu, which would let the user show and hide docks
    // and tool bars one by one.
    setContextMenuPolicy(Qt::NoContextMenu);
    auto* bar = new QToolBar;
    bar->setStyleSheet(QStringLiteral(";"));
    bar->setIconSize(QSize(TOOLBARSIZE, TOOLBARSIZE));
    bar->setAllowedAreas(Qt::TopToolBarArea);
    bar->setFloatable(false);
    addToolBar(Qt::TopToolBarArea, bar);

    // Actions appear in the order of these calls, with the window as their parent. Save, quick
    // save and time-lapse start disabled, since no view is open yet.
    const auto makeAction = [this, bar](const char* icon, const char* textId, bool enabled) {
        auto* action = new QAction(QIcon(QLatin1String(icon)), g_ml->value(textId), this);
        action->setEnabled(enabled);
        bar->addAction(action);
        return action;
    };
    m_actOpen = makeAction(":/images/open.svg", "ids_open", true);
    m_actOpen->setShortcut(QKeySequence::Open);
    connect(m_actOpen, &QAction::triggered, this, &MainWindow::onOpenImage);
    m_actSave = makeAction(":/images/save.svg", "ids_save", false);
    m_actSave->setShortcut(QKeySequence::Save);
    connect(m_actSave, &QAction::triggered, this, &MainWindow::onSaveImage);
    m_actQuickSave = makeAction(":/images/qsave.svg", "ids_quicksave", false);
    m_actQuickSave->setShortcut(QKeySequence(Qt::Key_F4));
    // Goes directly to the control panel, which is why createControlPanel has to run before this
    // method.
    connect(m_actQuickSave, &QAction::triggered, m_ctrlPanel, &ZxCtrlPanel::onQuickSaveImage);
    m_actTimeLapse = makeAction(":/images/acstart.svg", "ids_videostarttimelapse", false);
    connect(m_actTimeLapse, &QAction::triggered, this, &MainWindow::onAutoCap);

    m_zoomBox = new QComboBox;
    m_zoomBox->setToolTip(g_ml->value("ids_zoom"));
    bar->addWidget(m_zoomBox);
    // The box is still empty, so adding its first entry moves the index from -1 to 0 and calls the
    // slot unless signals are blocked. qOverload picks the int version of a signal that Qt 5 also
    // offers with a QString.
    connect(m_zoomBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &MainWindow::onCurZoomScaleIndexChanged);

    // The resource path without its slash names the same image.
    m_actOption = makeAction(":images/set.svg", "ids_option", true);
    connect(m_actOption, &QAction::triggered, this, &MainWindow::onSetting);
    m_actAbout = makeAction(":/images/about.svg", "ids_about", true);
    connect(m_actAbout, &QAction::triggered, this, &MainWindow::onOpenAbout);

    m_measureBar = new ZxMeasureBar;
    addToolBar(Qt::TopToolBarArea, m_measureBar);
    connect(m_measureBar, &ZxMeasureBar::clicked, this, &MainWindow::onShapeClicked);
    connect(m_measureBar, &ZxMeasureBar::scaleBarClicked, this, &MainWindow::onScaleBarClicked);
    connect(m_measureBar, &ZxMeasureBar::deleteAllClicked, this, &MainWindow::onDeleteAllClicked);
    connect(m_measureBar, &ZxMeasureBar::saveWithLayer, this, &MainWindow::setWithLayer);
    connect(m_measureBar, &ZxMeasureBar::calibrationClicked, this,
            &MainWindow::onCalibrationClicked);
    connect(m_measureBar, &ZxMeasureBar::curUnitChanged, this, &MainWindow::onUnitIndexChanged);
    connect(m_measureBar, &ZxMeasureBar::curMagnifyChanged, this,
            &MainWindow::onMagnifyIndexChanged);
    connect(m_measureBar, &ZxMeasureBar::exportClicked, this, &MainWindow::onExportClicked);
    // The calibrations go in before an index is chosen, as there is nothing to select in an empty
    // list. The connections above already stand, so a change signal from these calls would reach
    // the window.
    m_measureBar->addCalibrations(m_calibrations);
    m_measureBar->setWithLayer(m_withLayer);
    m_measureBar->setMagnifyIndex(m_calibrationIndex);
    // Without a positive resolution the unit falls back to index 0; otherwise the bar keeps the
    // one it already has.
    m_measureBar->setUnitIndex(getResolution() > 0 ? m_measureBar->unitIndex() : 0);

    // When this is false m_advBar stays null, so code that uses it must check first.
    if (g__EXTRA_BAR()) {
        m_advBar = new ZxAdvBar;
        addToolBar(Qt::TopToolBarArea, m_advBar);
        connect(m_advBar, &ZxAdvBar::process, m_ctrlPanel, &ZxCtrlPanel::onProcess);
    }
}
