// The main window: its chrome, its announcement to both libraries and its
// close, the two library callbacks, the event filter, the keys and tools,
// and the dialogs and messages it opens.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSettings>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>
#include <algorithm>
#include <thread>

#include "camera/base/lib_loader.h"
#include "camera/control/ctrl_panel.h"
#include "common/message_box.h"
#include "measure/measure_bar.h"
#include "measure/measure_info.h"
#include "measure/multi_keys.h"
#include "measure/scale_bar_dlg.h"
#include "shell/adv_bar.h"
#include "shell/dock_bar.h"
#include "shell/dock_title.h"
#include "shell/exe_main.h"
#include "shell/main_window.h"
#include "shell/message_texts.h"
#include "shell/status_bar_item.h"
#include "shell/tab_widget.h"
#include "tests/app/support/app_test_support.h"
#include "tests/app/support/placed_shapes.h"

namespace {

using Access = MainWindowTestAccess;
using apptest::ModalResponder;
using apptest::TestView;

// Records the library calls the window makes, in order, and forwards each
// to the library's own entry.
struct CallSpy {
    // The log is static because the library entries are plain function pointers, which can carry
    // no object. It outlives a spy, and the next spy's constructor empties it.
    static QStringList log;
    // The context of the latest registration that went through note(). PriFlag and Fini take no
    // context and leave it alone, so after the window's start it holds what Init was given.
    static void* lastContext;
    // The library's own entries, saved while the spy's functions stand in for them. The camera
    // library's two may be null when that library lacks them, and a test can read them to learn
    // which calls to expect.
    static decltype(g_lib->Vandrelcam_HotPlug) hotPlug;
    static decltype(g_lib->Vandrelcam_GigeEnable) gigeEnable;
    static decltype(g_lib->nam_Init) namInit;
    static decltype(g_lib->nam_PriFlag) namPriFlag;
    static decltype(g_lib->nam_Fini) namFini;

    // The call is noted before it is forwarded, so the log keeps the order of the calls even if
    // the library calls back at once.
    static void HotPlug(PVANDRELCAM_HOTPLUG_CALLBACK callback, void* context) {
        note("HotPlug", callback == &MainWindow::OrvixcamHotPlugCallback, context);
        hotPlug(callback, context);
    }
    static HRESULT GigeEnable(PVANDRELCAM_HOTPLUG_CALLBACK callback, void* context) {
        note("GigeEnable", callback == &MainWindow::OrvixcamHotPlugCallback, context);
        return gigeEnable(callback, context);
    }
    static int32_t Init(PVANDRELNAM_EVENT_CALLBACK callback, void* context) {
        note("Init", callback == &MainWindow::OrvixnamEventCallback, context);
        return namInit(callback, context);
    }
    // Both numbers go into the log in decimal, value first: a value of 0 with mask 1 reads
    // "PriFlag 0 1".
    static int32_t PriFlag(uint32_t value, uint32_t mask) {
        log << QStringLiteral("PriFlag %1 %2").arg(value).arg(mask);
        return namPriFlag(value, mask);
    }
    // The store file is read at the moment of the call, so the entry tells whether the settings
    // had been written before the network library was finalised.
    static int32_t Fini() {
        log << QStringLiteral("Fini, store %1")
                   .arg(apptest::readStoreFile().isEmpty() ? "empty" : "written");
        return namFini();
    }
    // A callback that is not the window's own gets a suffix in the log. A test that expects the
    // bare name therefore also checks which function was registered.
    static void note(const char* name, bool ownCallback, void* context) {
        log << QString::fromLatin1(name) + (ownCallback ? "" : " (foreign callback)");
        lastContext = context;
    }

    // The spy must exist before the window whose start is to be recorded, since the window
    // registers in its constructor. g_lib must be set by then. Only one spy may live at a time: a
    // second would save the forwarders as the originals, and each would then call itself without
    // end.
    CallSpy() {
        log.clear();
        hotPlug = g_lib->Vandrelcam_HotPlug;
        gigeEnable = g_lib->Vandrelcam_GigeEnable;
        namInit = g_lib->nam_Init;
        namPriFlag = g_lib->nam_PriFlag;
        namFini = g_lib->nam_Fini;
        // An entry that is null stays null. With the forwarder in its place the entry would look
        // present, and a call would end in a null pointer.
        if (hotPlug) g_lib->Vandrelcam_HotPlug = &HotPlug;
        if (gigeEnable) g_lib->Vandrelcam_GigeEnable = &GigeEnable;
        // The network library's entries are replaced without a check, so they are expected to be
        // there.
        g_lib->nam_Init = &Init;
        g_lib->nam_PriFlag = &PriFlag;
        g_lib->nam_Fini = &Fini;
    }
    // Puts the saved entries back. A spy declared before the window is destroyed after it, so
    // calls made while the window goes down still pass through the spy.
    ~CallSpy() {
        g_lib->Vandrelcam_HotPlug = hotPlug;
        g_lib->Vandrelcam_GigeEnable = gigeEnable;
        g_lib->nam_Init = namInit;
        g_lib->nam_PriFlag = namPriFlag;
        g_lib->nam_Fini = namFini;
    }
};
// The statics keep these empty values until the first spy is built; calling a forwarder before
// that would call through null.
QStringList CallSpy::log;
void* CallSpy::lastContext = nullptr;
decltype(g_lib->Vandrelcam_HotPlug) CallSpy::hotPlug = nullptr;
decltype(g_lib->Vandrelcam_GigeEnable) CallSpy::gigeEnable = nullptr;
decltype(g_lib->nam_Init) CallSpy::namInit = nullptr;
decltype(g_lib->nam_PriFlag) CallSpy::namPriFlag = nullptr;
decltype(g_lib->nam_Fini) CallSpy::namFini = nullptr;

// A view that notes its close in the spy's log, with the store's state.
class OrderView : public TestView {
  public:
    using TestView::TestView;
    // The entry is written before the base class closes the view, so it shows the store as it was
    // when the close began. The flag prints as a number: a close without saving reads "closeView
    // 0".
    void closeView(bool save) override {
        CallSpy::log << QStringLiteral("closeView %1, store %2")
                            .arg(save)
                            .arg(apptest::readStoreFile().isEmpty() ? "empty" : "written");
        TestView::closeView(save);
    }
};

// Gives the tests an empty settings store and a fresh journal of the network library. Each test
// makes its own window, which is destroyed before TearDown runs, so settings written by a closing
// window are cleared as well.
class MainWindowTest : public ::testing::Test {
  protected:
    // The journal is cleared too because tests compare it as a whole or look for a missing "Fini";
    // entries from an earlier test would spoil both.
    void SetUp() override {
        apptest::clearStore();
        apptest::clearNamJournal();
    }
    void TearDown() override { apptest::clearStore(); }

    // A view as the current tab, with one selected shape at (10, 10) and one
    // unselected at (0, 0).
    TestView* addView(MainWindow& window, eViewType type = ViewImage, bool unsaved = false) {
        auto* view = new TestView(type, unsaved);
        apptest::addPlacedShape(*view->m_manager, {Rect, QPointF(10, 10), true});
        apptest::addPlacedShape(*view->m_manager, {Rect, QPointF(0, 0), false});
        view->m_manager->choseShape(0, false);
        // The shapes' image.
        ZxShape::m_fW = 640;
        // The image size is held in static members of ZxShape, not in the view, so it is shared by
        // shapes of different views and stays set after the test.
        ZxShape::m_fH = 480;
        ZxTabWidget* tabs = Access::tabs(window);
        // The new tab is made current explicitly, by the index addTab returns, so that the view is
        // the one that curView() gives even if other tabs exist.
        tabs->setCurrentIndex(tabs->addTab(view, QStringLiteral("view")));
        return view;
    }
};

// The camera library is told first, then the network library. Init must come before PriFlag, and
// both are compared as one exact list, so an extra or a repeated call fails as well.
TEST_F(MainWindowTest, AnnouncesItselfToBothLibrariesInOrder) {
    CallSpy spy;
    MainWindow window(nullptr);
    // The two camera entries are expected only if the library has them. The spy's saved pointers
    // tell, because they hold what was there before the replacement.
    QStringList expected;
    if (CallSpy::hotPlug) expected << "HotPlug";
    if (CallSpy::gigeEnable) expected << "GigeEnable";
    expected << "Init"
             << "PriFlag 0 1";
    EXPECT_EQ(CallSpy::log, expected);
    // The window passes itself as the context; the static callbacks have nothing else from which
    // to find it.
    EXPECT_EQ(CallSpy::lastContext, &window);
    // The network library's own journal proves that the calls were forwarded and not just logged
    // by the spy.
    EXPECT_EQ(apptest::namJournal(), (QStringList{"Init", "PriFlag 0 1"}));
}

TEST_F(MainWindowTest, CloseClosesTheTabsThenSavesThenFinalises) {
    CallSpy spy;
    MainWindow window(nullptr);
    auto* view = new OrderView(ViewImage, true);
    Access::tabs(window)->addTab(view, QStringLiteral("unsaved"));
    // Drops the calls made at the window's start, so that the list below holds those of the close
    // alone.
    CallSpy::log.clear();
    // The responder has to be in place before close(), because the question is modal and close()
    // does not return until it is answered.
    ModalResponder responder(apptest::pressButton(MsgNo));
    EXPECT_TRUE(window.close());
    // The store is still empty when the view closes and written when Fini runs, so the settings
    // are saved between the two. The 0 is the answer "No" passed on as "do not save".
    EXPECT_EQ(CallSpy::log, (QStringList{"closeView 0, store empty", "Fini, store written"}));
    EXPECT_EQ(Access::tabs(window)->count(), 0);
    EXPECT_EQ(apptest::namJournal().last(), QStringLiteral("Fini"));
    // After its close the network library delivers nothing more.
    EXPECT_FALSE(apptest::postNamEvent(1, 0));
}

TEST_F(MainWindowTest, ACancelledCloseWritesNothingAndKeepsRunning) {
    MainWindow window(nullptr);
    Access::tabs(window)->addTab(new TestView(ViewImage, true), QStringLiteral("unsaved"));
    ModalResponder responder(apptest::pressButton(MsgCancel));
    EXPECT_FALSE(window.close());
    EXPECT_EQ(responder.answered(), 1);
    // The question is put before anything is undone: after Cancel the tab is still there, the
    // store is unwritten and the network library still runs.
    EXPECT_EQ(Access::tabs(window)->count(), 1);
    EXPECT_TRUE(apptest::readStoreFile().isEmpty());
    EXPECT_FALSE(apptest::namJournal().contains(QStringLiteral("Fini")));
    EXPECT_TRUE(apptest::postNamEvent(1, 0));  // still running
}

// closeAll visits the tabs from the last; the first tab is asked without
// the "to all" buttons; a "to all" answer decides every later tab.
TEST_F(MainWindowTest, ClosingAllTabsAsksPerViewUnlessToldForAll) {
    // Each closedSaving list has one number per closed view, 1 for saved and 0 for not. "Yes to
    // all" at tab 2 gives 1, 1, 1 after a single question, plain "Yes" gives the same list after
    // three, and Cancel at tab 2 closes nothing and makes closeAll return false.
    const struct {
        const char* name;
        unsigned answer;
        QList<int> closedSaving;  // visit order: tab 2, 1, 0
        int asked;
        bool result;
    } cases[] = {
        {"yes to all", MsgYesToAll, {1, 1, 1}, 1, true},
        {"no to all", MsgNoToAll, {0, 0, 0}, 1, true},
        {"yes each time", MsgYes, {1, 1, 1}, 3, true},
        {"cancel at once", MsgCancel, {}, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindow window(nullptr);
        for (int i = 0; i < 3; ++i)
            Access::tabs(window)->addTab(new TestView(ViewImage, true), QString::number(i));
        QList<int> closed;
        // The log pointer is static and shared by the test views. It is reset right after
        // closeAll, because the list is a local that dies before the window does, and a view
        // closed later would write into it.
        TestView::s_closeLog = &closed;
        ModalResponder responder(apptest::pressButton(c.answer));
        EXPECT_EQ(Access::tabs(window)->closeAll(-1), c.result);
        TestView::s_closeLog = nullptr;
        EXPECT_EQ(closed, c.closedSaving);
        // This check stops the test before the lists below are read with first() and last(), which
        // need at least one answer.
        ASSERT_EQ(responder.answered(), c.asked);
        EXPECT_EQ(responder.buttons().first(), (QList<unsigned>{2, 1, 8, 4, 64}));
        if (c.asked == 3) {
            // With three questions the last one is about tab 0, and its list lacks the 8 and the 4
            // that the first question offered.
            EXPECT_EQ(responder.buttons().last(), (QList<unsigned>{2, 1, 64}));
        }
        EXPECT_EQ(responder.texts().first(), QStringLiteral("Save the changes to this image?"));
    }
}

TEST_F(MainWindowTest, TheMaximisedWindowHasItsBarsDocksAndStatusItems) {
    MainWindow window(nullptr);
    showMainWindow(window);
    // Positions and visibility are read further down, so the pending show and layout events have
    // to be handled first.
    QApplication::processEvents();
    EXPECT_TRUE(window.isMaximized());
    EXPECT_EQ(window.sizeHint(), QSize(1000, 800));
    // The left area owns the bottom left corner, so the control dock reaches down to the status
    // bar and the measurement dock starts to its right.
    EXPECT_EQ(window.corner(Qt::BottomLeftCorner), Qt::LeftDockWidgetArea);
    EXPECT_EQ(window.contextMenuPolicy(), Qt::NoContextMenu);
    EXPECT_EQ(window.focusPolicy(), Qt::ClickFocus);

    // The main tool bar: seven items in order and state.
    const QList<QAction*> actions = Access::mainActions(window);
    // The main tool bar is recognised by its content: it is the bar that holds the first of the
    // window's main actions.
    QToolBar* mainBar = nullptr;
    for (QToolBar* bar : window.findChildren<QToolBar*>())
        if (bar->actions().contains(actions.first())) mainBar = bar;
    ASSERT_NE(mainBar, nullptr);
    const QList<QAction*> items = mainBar->actions();
    ASSERT_EQ(items.size(), 7);
    const struct {
        const char* text;
        bool enabled;
        QKeySequence shortcut;
    } expected[] = {{"Open", true, QKeySequence(QKeySequence::Open)},
                    {"Save", false, QKeySequence(QKeySequence::Save)},
                    {"Quick save", false, QKeySequence(Qt::Key_F4)},
                    {"Start time lapse", false, QKeySequence()},
                    {"", true, QKeySequence()},
                    {"Settings", true, QKeySequence()},
                    {"About", true, QKeySequence()}};
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        // Item 4 is the zoom box, a widget placed in the bar. It has no text or shortcut of its
        // own to compare, so its table row is a filler and the widget is checked instead.
        if (i == 4) {
            auto* zoom = qobject_cast<QComboBox*>(mainBar->widgetForAction(items[i]));
            ASSERT_EQ(zoom, Access::zoomBox(window));
            // The box is empty because no view is open yet; it gets its entries once a view
            // becomes current.
            EXPECT_EQ(zoom->count(), 0);
            EXPECT_TRUE(zoom->isEnabled());
            EXPECT_EQ(zoom->toolTip(), QStringLiteral("Zoom"));
            continue;
        }
        EXPECT_EQ(items[i]->text(), QString::fromLatin1(expected[i].text));
        EXPECT_EQ(items[i]->isEnabled(), expected[i].enabled);
        EXPECT_EQ(items[i]->shortcut(), expected[i].shortcut);
        // A pixmap that is not null shows that the icon's picture was found and could be drawn at
        // the bar's size.
        EXPECT_FALSE(items[i]->icon().pixmap(22, 22).isNull());
    }
    EXPECT_EQ(mainBar->iconSize(), QSize(22, 22));
    EXPECT_EQ(mainBar->allowedAreas(), Qt::TopToolBarArea);
    EXPECT_FALSE(mainBar->isFloatable());

    // The measurement and advanced bars follow it on the top; the dock bar
    // waits hidden on the left.
    ZxMeasureBar* measureBar = Access::measureBar(window);
    ZxAdvBar* advBar = Access::advBar(window);
    ASSERT_NE(advBar, nullptr);
    // The casts give the three bars one common pointer type, which the braced list needs.
    for (QToolBar* bar :
         {mainBar, static_cast<QToolBar*>(measureBar), static_cast<QToolBar*>(advBar)})
        EXPECT_EQ(window.toolBarArea(bar), Qt::TopToolBarArea);
    EXPECT_LT(mainBar->x(), measureBar->x());
    EXPECT_LT(measureBar->x(), advBar->x());
    EXPECT_FALSE(advBar->stitchAction()->isEnabled());
    EXPECT_FALSE(advBar->edfAction()->isEnabled());
    EXPECT_EQ(window.toolBarArea(Access::dockBar(window)), Qt::LeftToolBarArea);
    EXPECT_FALSE(Access::dockBar(window)->isVisible());

    // Both docks.
    QDockWidget* ctrlDock = Access::ctrlDock(window);
    EXPECT_EQ(window.dockWidgetArea(ctrlDock), Qt::LeftDockWidgetArea);
    // Closable is the sole feature, so the user can neither drag the dock elsewhere nor float it.
    EXPECT_EQ(ctrlDock->features(), QDockWidget::DockWidgetClosable);
    EXPECT_EQ(ctrlDock->allowedAreas(), Qt::LeftDockWidgetArea);
    EXPECT_NE(qobject_cast<ZxDockTitle*>(ctrlDock->titleBarWidget()), nullptr);
    EXPECT_EQ(ctrlDock->widget(), Access::ctrlPanel(window));
    EXPECT_TRUE(ctrlDock->isVisible());
    QDockWidget* measureDock = Access::measureDock(window);
    EXPECT_EQ(window.dockWidgetArea(measureDock), Qt::BottomDockWidgetArea);
    EXPECT_EQ(measureDock->features(), QDockWidget::DockWidgetClosable);
    EXPECT_FALSE(measureDock->isVisible());
    // The arrow points up while the measurement dock is hidden and down while it is shown.
    EXPECT_EQ(Access::infoBtn(window)->arrowType(), Qt::UpArrow);
    auto* measureTabs = qobject_cast<QTabWidget*>(measureDock->widget());
    ASSERT_NE(measureTabs, nullptr);
    EXPECT_EQ(measureTabs->tabPosition(), QTabWidget::South);
    EXPECT_EQ(measureTabs->tabText(0), QStringLiteral("Measurements"));
    EXPECT_EQ(measureTabs->widget(0), Access::measureInfo(window));

    // Six status items, hidden while empty, in their left-to-right order.
    QList<ZxStatusBarItem*> status = Access::statusItems(window);
    for (ZxStatusBarItem* item : status) {
        EXPECT_FALSE(item->isVisible());
        // Giving an item some text is what makes it appear. The layout then has to run before the
        // x positions mean anything, hence the processEvents() below.
        item->setContent(QStringLiteral("x"));
    }
    QApplication::processEvents();
    // record, fps, temp, canvas size, resolution, time lapse -> time lapse first.
    const QList<ZxStatusBarItem*> leftToRight = {status[5], status[0], status[1],
                                                 status[2], status[3], status[4]};
    // Neighbours are compared in pairs, so the bound is i + 1: six items make five pairs.
    for (int i = 0; i + 1 < leftToRight.size(); ++i) {
        EXPECT_TRUE(leftToRight[i]->isVisible());
        EXPECT_LT(leftToRight[i]->x(), leftToRight[i + 1]->x()) << i;
    }
}

TEST_F(MainWindowTest, AWindowIsCentredForItsPreferredSize) {
    // The corner is half the difference between the desktop and the preferred 1000 x 800, and may
    // be negative. For 1920 x 1080 that is 920 / 2 = 460 and 280 / 2 = 140. The division cuts
    // towards zero: 999 - 1000 = -1 gives 0, and 997 - 1000 = -3 gives -1, not -2.
    const struct {
        QSize desktop;
        QPoint corner;
    } cases[] = {{{1920, 1080}, {460, 140}},
                 {{800, 600}, {-100, -100}},
                 {{999, 799}, {0, 0}},
                 {{997, 797}, {-1, -1}}};
    for (const auto& c : cases) EXPECT_EQ(centredPosition(c.desktop), c.corner);
}

TEST_F(MainWindowTest, HotPlugNoticesFromALibraryThreadAreHandledOnTheGuiThread) {
    MainWindow window(nullptr);
    ZxCtrlPanel* panel = Access::ctrlPanel(window);
    // The count is taken first and compared relatively, so notices handled during the window's
    // start do not matter.
    const int before = panel->handledNotices().size();
    std::thread library([&window] { MainWindow::OrvixcamHotPlugCallback(&window); });
    // After the join the callback has surely returned, so whatever it left to do can only be
    // waiting in the GUI thread's queue.
    library.join();
    EXPECT_EQ(panel->handledNotices().size(), before);  // queued, not run on that thread
    QApplication::processEvents();
    ASSERT_EQ(panel->handledNotices().size(), before + 1);
    EXPECT_EQ(panel->handledNotices().last().kind, QStringLiteral("hotplug"));
    EXPECT_TRUE(panel->handledNotices().last().onGuiThread);
}

TEST_F(MainWindowTest, NetworkLibraryEventsReachTheControlPanelOnTheGuiThread) {
    MainWindow window(nullptr);
    ZxCtrlPanel* panel = Access::ctrlPanel(window);
    // A true result means that the network library still delivers events to its registered
    // callback; after the window's close it is false.
    ASSERT_TRUE(apptest::postNamEvent(1, 42));
    // The event was posted but the event loop has not run, so the panel must not have seen it yet.
    EXPECT_TRUE(panel->handledNotices().isEmpty());
    QApplication::processEvents();
    ASSERT_EQ(panel->handledNotices().size(), 1);
    const ZxCtrlPanel::Notice notice = panel->handledNotices().first();
    EXPECT_EQ(notice.kind, QStringLiteral("event"));
    EXPECT_EQ(notice.event, 1u);
    // The event and its parameter must arrive unchanged and in their own places, which is why they
    // have different values.
    EXPECT_EQ(notice.param, 42u);
    EXPECT_TRUE(notice.onGuiThread);
}

// The camera library's network engine runs until the library is unloaded:
// a callback for a window already gone must not reach it.
TEST_F(MainWindowTest, CallbacksForAWindowThatIsGoneAreDropped) {
    auto window = std::make_unique<MainWindow>(nullptr);
    // The address is kept merely as the context value a late callback would carry. It must not be
    // dereferenced after the reset below.
    void* gone = window.get();
    // The window is destroyed without close(), so the network library is not finalised and keeps
    // the old context.
    window.reset();
    std::thread library([gone] {
        MainWindow::OrvixcamHotPlugCallback(gone);
        MainWindow::OrvixnamEventCallback(1, 0, gone, nullptr);
    });
    library.join();
    EXPECT_TRUE(apptest::postNamEvent(1, 0));  // the library still holds the old context
    // There is no value to compare at the end. Had a callback queued work for the dead window, it
    // would run here, and the test passes by getting through it.
    QApplication::processEvents();
}

TEST_F(MainWindowTest, TheEventFilterKeepsTheDockSizes) {
    QSettings(QStringLiteral("VANDRELWERK"), QStringLiteral("Ostrivo2.0Ziv"))
        .setValue(QStringLiteral("PanelWidth"), 500);
    // The remembered width is written to the settings before this line, because the window has to
    // find it when it is built.
    MainWindow window(nullptr);
    window.resize(1400, 1000);
    // Installed on the application, the filter sees the events of other widgets too, the docks
    // among them. It is in place before show(), so the first layout already passes through it.
    qApp->installEventFilter(&window);
    window.show();
    QApplication::processEvents();
    QDockWidget* ctrlDock = Access::ctrlDock(window);
    QDockWidget* measureDock = Access::measureDock(window);

    // The layout changes (shown, a dock shown): the docks get the remembered sizes.
    EXPECT_NEAR(ctrlDock->width(), 500, 2);
    // The accessor returns a reference, so the test can plant a remembered height before the dock
    // is first shown.
    Access::measureDockHeight(window) = 300;
    window.onInfoBtnClicked();
    QApplication::processEvents();
    EXPECT_NEAR(measureDock->height(), 300, 2);

    // Dragging (a button held): the docks' new sizes are remembered.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // The press goes to the central widget and not to the window, so it is the filter that has to
    // notice it.
    QApplication::sendEvent(window.centralWidget(), &press);
    EXPECT_TRUE(Access::mousePressed(window));
    // Resizing the docks while the button counts as held stands in for dragging their borders. The
    // same size change without a button would be answered with the remembered sizes.
    window.resizeDocks({ctrlDock}, {450}, Qt::Horizontal);
    window.resizeDocks({measureDock}, {230}, Qt::Vertical);
    QApplication::processEvents();
    EXPECT_NEAR(Access::panelWidth(window), 450, 2);
    EXPECT_NEAR(Access::measureDockHeight(window), 230, 2);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    // The release ends the recording: from here on, layout changes restore 450 and 230 instead of
    // replacing them.
    QApplication::sendEvent(window.centralWidget(), &release);
    EXPECT_FALSE(Access::mousePressed(window));

    // Hidden and shown again, the measurement dock keeps the dragged height.
    window.onInfoBtnClicked();
    window.onInfoBtnClicked();
    // A smaller window forces a new layout, which would shift the docks if the remembered sizes
    // were not applied again.
    window.resize(1200, 900);
    QApplication::processEvents();
    EXPECT_NEAR(ctrlDock->width(), 450, 2);
    EXPECT_NEAR(measureDock->height(), 230, 2);
    // The application outlives the window. Taking the filter out first keeps events sent during
    // the window's destruction from passing through it.
    qApp->removeEventFilter(&window);
}

TEST_F(MainWindowTest, ArrowKeysMoveTheSelectedShapesByOnePixel) {
    const struct {
        Qt::Key key;
        QPointF moved;
    } cases[] = {{Qt::Key_Left, {9, 10}},
                 {Qt::Key_Right, {11, 10}},
                 {Qt::Key_Up, {10, 9}},
                 {Qt::Key_Down, {10, 11}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // A new window and view for each key puts the selected shape back at (10, 10), so the
        // moves do not add up.
        MainWindow window(nullptr);
        TestView* view = addView(window);
        QKeyEvent key(QEvent::KeyPress, c.key, Qt::NoModifier);
        QApplication::sendEvent(&window, &key);
        // An accepted event is not passed on, so no other widget acts on the same arrow key.
        EXPECT_TRUE(key.isAccepted());
        EXPECT_EQ(view->m_manager->m_shapes[0]->getCenterPt(), c.moved);
        EXPECT_EQ(view->m_manager->m_shapes[1]->getCenterPt(), QPointF(0, 0));
        // Calling the handler directly moves the shape once more, so this has to stay after the
        // position checks.
        EXPECT_TRUE(window.handleKeyEvent(c.key));
    }
}

TEST_F(MainWindowTest, WithoutAViewArrowKeysAreSwallowedAndOtherKeysGoToTheTable) {
    MainWindow window(nullptr);
    for (Qt::Key arrow : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down}) {
        QKeyEvent key(QEvent::KeyPress, arrow, Qt::NoModifier);
        QApplication::sendEvent(&window, &key);
        EXPECT_TRUE(key.isAccepted());
    }
    // False means that the window does not use the key itself, and so it goes on to the
    // measurement table.
    EXPECT_FALSE(window.handleKeyEvent(Qt::Key_Shift));
    QTest::keyPress(&window, Qt::Key_Shift);
    // The table keeps the held modifier as a bit in a global. The release below must clear it, or
    // later tests would start with Shift held.
    EXPECT_TRUE(g_iMulti & kMultiShift);
    QTest::keyRelease(&window, Qt::Key_Shift);
    EXPECT_FALSE(g_iMulti & kMultiShift);
    // The responder is there in case a question does appear: it would be answered and counted
    // instead of blocking the test.
    ModalResponder responder(apptest::pressButton(MsgOk));
    QTest::keyClick(&window, Qt::Key_Backspace);  // no view: nothing to ask
    EXPECT_EQ(responder.answered(), 0);
}

TEST_F(MainWindowTest, BackspaceDeletesTheSelectedShapesAfterConfirmation) {
    // An answer of 0 stands for no button and makes the responder press Escape, which must act
    // like Cancel. The view starts with two shapes, one of them selected, so OK leaves one.
    const struct {
        const char* name;
        bool selected;
        unsigned answer;
        int shapesLeft;
    } cases[] = {{"OK", true, MsgOk, 1},
                 {"Cancel", true, MsgCancel, 2},
                 {"Escape", true, 0, 2},
                 {"nothing selected, OK", false, MsgOk, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindow window(nullptr);
        TestView* view = addView(window);
        if (!c.selected) {
            // Deletes the selected shape and adds an unselected one, which makes two shapes again
            // with none selected. The question is still asked, and OK then removes nothing.
            view->m_manager->rmShape();
            apptest::addPlacedShape(*view->m_manager, {Rect, QPointF(5, 5), false});
        }
        ModalResponder responder(c.answer ? apptest::pressButton(c.answer)
                                          : apptest::pressEscape());
        QTest::keyClick(&window, Qt::Key_Backspace);
        ASSERT_EQ(responder.answered(), 1);
        EXPECT_EQ(responder.texts().first(), QStringLiteral("Delete the selected measurements?"));
        EXPECT_EQ(responder.buttons().first(), (QList<unsigned>{64, 128}));
        EXPECT_EQ(view->m_manager->m_shapes.size(), c.shapesLeft);
    }
}

TEST_F(MainWindowTest, EachToolSetsItsModeOnTheCurrentView) {
    // The position in this list is the act number, so act 0 selects and act 14 draws a rectangle.
    const eMMode modes[] = {ModeSelect,        ModePoint,        ModeAngle,     ModeAngle4Pt,
                            ModeArrow,         ModeArbLine,      ModeHLine,     ModeVLine,
                            ModeParallel,      ModeTwoParallels, ModeVertical,  ModeVertical4Pt,
                            ModeArc,           ModeCurve,        ModeRect,      ModeEllipse,
                            ModeCircle,        ModeCircle2Pt,    ModeCircle3Pt, ModeTwoCircles,
                            ModeTwoCircles3Pt, ModeAnnulus,      ModePolygon,   ModeText};
    MainWindow window(nullptr);
    TestView* view = addView(window);
    ZxMeasureManager* manager = view->m_manager;
    for (int act = 0; act < 24; ++act) {
        // Without this reset, an act that does nothing could pass on the mode left by the one
        // before.
        manager->setMeasureMode(ModeNone);
        window.onShapeClicked(act);
        EXPECT_EQ(manager->measureMode(), modes[act]) << "act " << act;
    }
    // Acts 24 to 27 and unknown acts do nothing.
    for (int act : {24, 25, 26, 27, 33, -1, 1000}) {
        // ModeRect serves as a marker: an act that changed the mode, even to none, would be seen.
        manager->setMeasureMode(ModeRect);
        window.onShapeClicked(act);
        EXPECT_EQ(manager->measureMode(), ModeRect) << "act " << act;
        EXPECT_EQ(manager->m_shapes[0]->getCenterPt(), QPointF(10, 10));
    }
    // Acts 28 to 31 nudge the selection left, right, up and down.
    const QPointF nudged[] = {{9, 10}, {10, 10}, {10, 9}, {10, 10}};
    // The nudges add up on one shape: from (10, 10) left to (9, 10), right to (10, 10), up to (10,
    // 9) and down to (10, 10) again.
    for (int act = 28; act <= 31; ++act) {
        window.onShapeClicked(act);
        EXPECT_EQ(manager->m_shapes[0]->getCenterPt(), nudged[act - 28]) << "act " << act;
    }
}

TEST_F(MainWindowTest, WithoutAViewToolsAndTheScaleBarDoNothing) {
    MainWindow window(nullptr);
    ModalResponder responder(apptest::acceptDialog());
    // These acts include tools that set a mode and one that nudges a shape; with no view there is
    // nothing for them to work on.
    for (int act : {0, 14, 28, 32}) window.onShapeClicked(act);
    window.onScaleBarClicked();
    window.onSaveImage();
    EXPECT_EQ(responder.answered(), 0);
}

TEST_F(MainWindowTest, TheScaleBarDialogAddsABarOfTheGivenLength) {
    const struct {
        const char* name;
        double length;
        bool accept;
        int bars;
    } cases[] = {
        {"accepted", 12.5, true, 1}, {"zero length", 0, true, 0}, {"cancelled", 3, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindow window(nullptr);
        TestView* view = addView(window);
        // Starting from another mode shows that the command switches to ModeSelect, and it does so
        // even when the dialog is cancelled.
        view->m_manager->setMeasureMode(ModeCircle);
        // The lambda runs while the dialog is open inside onScaleBarClicked(), which returns once
        // the dialog has been accepted or rejected.
        ModalResponder responder([&c](QWidget* dialog) {
            auto* scaleBar = qobject_cast<ZxScaleBarDlg*>(dialog);
            ASSERT_NE(scaleBar, nullptr);
            scaleBar->lengthEdit()->setText(QString::number(c.length));
            c.accept ? scaleBar->accept() : scaleBar->reject();
        });
        window.onScaleBarClicked();
        EXPECT_EQ(view->m_manager->measureMode(), ModeSelect);
        const auto& shapes = view->m_manager->m_shapes;
        const int bars = std::count_if(shapes.begin(), shapes.end(),
                                       [](const ZxShape* s) { return s->m_type == ScaleBar; });
        EXPECT_EQ(bars, c.bars);
        if (bars) {
            // The new bar is expected at the end of the list, and 12.5 can be held exactly in a
            // float.
            EXPECT_FLOAT_EQ(dynamic_cast<ZxScaleBar*>(shapes.last())->m_length, 12.5f);
        }
    }
}

TEST_F(MainWindowTest, TheCurrentTabDecidesZoomAndSave) {
    MainWindow window(nullptr);
    EXPECT_EQ(window.curView(), nullptr);
    // The view is added as unsaved, which is what enables the save action checked below.
    TestView* view = addView(window, ViewImage, true);
    EXPECT_EQ(window.curView(), view);
    QComboBox* zoom = Access::zoomBox(window);
    ASSERT_EQ(zoom->count(), 13);
    EXPECT_EQ(zoom->itemText(0), QStringLiteral("10%"));
    EXPECT_EQ(zoom->itemText(12), QStringLiteral("400%"));
    EXPECT_EQ(zoom->currentIndex(), 8);
    EXPECT_TRUE(view->fitted());
    EXPECT_TRUE(Access::mainActions(window)[1]->isEnabled());  // save

    // The test view reports this as the name it was saved under. The tab takes it as its title,
    // and save goes grey because nothing is left to save.
    view->m_savedName = QStringLiteral("saved.png");
    window.onSaveImage();
    EXPECT_EQ(Access::tabs(window)->tabText(0), QStringLiteral("saved.png"));
    EXPECT_FALSE(Access::mainActions(window)[1]->isEnabled());

    Access::tabs(window)->removeTab(0);
    EXPECT_EQ(window.curView(), nullptr);
    EXPECT_FALSE(zoom->isEnabled());
    // Removing the tab does not destroy the view, so the test deletes it.
    delete view;
}

TEST_F(MainWindowTest, SavingTheLiveViewKeepsItsTitle) {
    MainWindow window(nullptr);
    // The one thing that matters here is the view's type: for an image view the same save would
    // rename the tab.
    TestView* view = addView(window, ViewVideo);
    view->m_savedName = QStringLiteral("snap.jpg");
    window.onSaveImage();
    EXPECT_EQ(Access::tabs(window)->tabText(0), QStringLiteral("view"));
}

TEST_F(MainWindowTest, TheAboutTextNamesVersionPlatformAndLink) {
    const QString text = buildAboutText(QStringLiteral("vandrelwerk.example"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("VANDRELWERK Copyright")));
    EXPECT_TRUE(text.contains(QStringLiteral("<p>Built: ")));
    EXPECT_TRUE(text.contains(QStringLiteral("<p>Version: Linux 2.1.1204.20261221")));
    EXPECT_TRUE(
        text.endsWith(QStringLiteral("<p><a href = vandrelwerk.example >vandrelwerk.example</a>")));
    // A domain of a single character and an empty one both leave the link out of the text
    // altogether.
    for (const char* domain : {"x", ""})
        EXPECT_FALSE(buildAboutText(QLatin1String(domain)).contains(QStringLiteral("<a")));

    MainWindow window(nullptr);
    ModalResponder responder(apptest::pressButton(MsgOk));
    window.onOpenAbout();
    ASSERT_EQ(responder.answered(), 1);
    EXPECT_EQ(responder.buttons().first(), QList<unsigned>{128});
    // The box must show exactly the text built above, so the window uses the same domain.
    EXPECT_EQ(responder.texts().first(), text);
}

TEST_F(MainWindowTest, ErrorsAndWarningsShowTheirTexts) {
    MainWindow window(nullptr);
    ModalResponder responder(apptest::pressButton(MsgOk));
    for (int code = 0; code <= 7; ++code) window.handleError(static_cast<eErrors>(code));
    // Eight codes give seven boxes. The check also stops the test before the texts are read by
    // index.
    ASSERT_EQ(responder.answered(), 7);  // error 7 has no text and shows nothing
    for (int code = 0; code < 7; ++code)
        EXPECT_EQ(responder.texts()[code], errorText(static_cast<eErrors>(code)));
    // The warnings are answered by the same responder, so their texts follow the seven error texts
    // at 7, 8 and 9.
    for (int code = 0; code <= 2; ++code) window.handleWarning(static_cast<eWarnings>(code));
    ASSERT_EQ(responder.answered(), 10);  // warning 2 shows an empty box
    EXPECT_EQ(responder.texts()[7], QStringLiteral("The time must lie between  and ."));
    EXPECT_EQ(responder.texts()[8], QStringLiteral("Failed to make path"));
    EXPECT_EQ(responder.texts()[9], QString());
    for (const auto& buttons : responder.buttons()) EXPECT_EQ(buttons, QList<unsigned>{128});
}

TEST_F(MainWindowTest, TheTimeLapseDialogSwitchesTheActionsLookOnlyWhenAccepted) {
    MainWindow window(nullptr);
    QAction* timeLapse = Access::mainActions(window)[3];
    {
        // The block ends this responder before the accepting one is made, so that each dialog
        // meets a single responder.
        ModalResponder responder(apptest::rejectDialog());
        window.onAutoCap();
        EXPECT_EQ(responder.answered(), 1);
        EXPECT_EQ(timeLapse->toolTip(), QStringLiteral("Start time lapse"));
    }
    ModalResponder responder(apptest::acceptDialog());
    window.onAutoCap();
    EXPECT_EQ(timeLapse->toolTip(), QStringLiteral("Stop time lapse"));
}

TEST_F(MainWindowTest, TheInfoButtonShowsAndHidesTheMeasurementDock) {
    MainWindow window(nullptr);
    // The window has to be shown first, because a child of a hidden window never counts as
    // visible.
    window.show();
    window.onInfoBtnClicked();
    EXPECT_TRUE(Access::measureDock(window)->isVisible());
    EXPECT_EQ(Access::infoBtn(window)->arrowType(), Qt::DownArrow);
    window.onInfoBtnClicked();
    EXPECT_FALSE(Access::measureDock(window)->isVisible());
    EXPECT_EQ(Access::infoBtn(window)->arrowType(), Qt::UpArrow);
}

TEST_F(MainWindowTest, FoldingTheControlDockShowsTheDockBar) {
    MainWindow window(nullptr);
    window.show();
    window.onHideSideDocks();
    EXPECT_FALSE(Access::ctrlDock(window)->isVisible());
    EXPECT_TRUE(Access::dockBar(window)->isVisible());
    // The dock bar's onHide() is the way back: it hides the bar and brings the control dock out
    // again, so one of the two is on screen at each step.
    Access::dockBar(window)->onHide();
    EXPECT_TRUE(Access::ctrlDock(window)->isVisible());
    EXPECT_FALSE(Access::dockBar(window)->isVisible());
}

}  // namespace
