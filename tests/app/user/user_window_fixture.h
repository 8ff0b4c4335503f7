#pragma once
// The program as a user meets it: the real main window, the real camera
// library on the simulated bus (cameras that look at the scene photograph),
// driven by mouse and key events on its widgets. Mouse events go through
// the window as the platform would deliver them, so a press lands on
// whatever widget is under it, and a widget hidden or disabled is not hit.
//
// Captures and recordings go to a folder of the test's own; the dialogs and
// boxes the window shows are answered by `answer` (a test sets it), else
// accepted.
#ifndef QTEST_QPA_MOUSE_HANDLING
#define QTEST_QPA_MOUSE_HANDLING
#endif
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "camera/control/ctrl_panel.h"
#include "common/build_constants.h"
#include "common/map_loader.h"
#include "common/message_box.h"
#include "panels/cam_list_label.h"
#include "panels/cam_list_panel.h"
#include "shell/exe_main.h"
#include "shell/main_window.h"
#include "shell/tab_widget.h"
#include "sim/usb/profiles/direct_cmos_profile.h"
#include "sim/usb/profiles/sony_fpga_profile.h"
#include "sim/usb/profiles/uvc_profile.h"
#include "sim/usb/usbsim.h"
#include "tests/app/support/app_test_support.h"
#include "tests/app/support/event_loop.h"
#include "tests/app/support/screenshot_support.h"
#include "usb/model_ids.h"
#include "views/present_widget.h"
#include "views/video_view.h"

namespace usertest {

namespace usbsim = vandrel::usbsim;
namespace modelids = vandrel::modelids;
using Access = MainWindowTestAccess;
using apptest::settle;
using apptest::waitFor;

// The simulated cameras a user may find, by the names the simulator's
// environment list uses.
inline void plugCamera(const std::string& name, uint8_t address) {
    usbsim::PlugSpec spec;
    spec.bus = 1;
    spec.address = address;
    if (name.rfind("uvc-", 0) == 0) {
        // "uvc-<vendor><product>": a video-class camera.
        const unsigned long ids = std::stoul(name.substr(4, 8), nullptr, 16);
        spec.vendorId = uint16_t(ids >> 16);
        spec.productId = uint16_t(ids & 0xFFFF);
        spec.profile = std::make_shared<usbsim::UvcProfile>();
        usbsim::Plug(spec).SetJournalling(false);
        return;
    }
    modelids::Model model = modelids::kModel09;
    for (modelids::Model m : {modelids::kModel09, modelids::kModel21})
        if (name == modelids::Identity(m).designation) model = m;
    const modelids::ModelIdentity& identity = modelids::Identity(model);
    const bool usb3 = identity.usb3[0] != 0;
    spec.productId = usb3 ? identity.usb3[0] : identity.usb2[0];
    spec.speed = usb3 ? LIBUSB_SPEED_SUPER : LIBUSB_SPEED_HIGH;
    if (model == modelids::kModel21) {
        auto profile = std::make_shared<usbsim::SonyFpgaProfile>(model);
        profile->ShowScene();
        spec.profile = profile;
    } else {
        auto profile = std::make_shared<usbsim::DirectCmosProfile>(model);
        profile->ShowScene();
        spec.profile = profile;
    }
    usbsim::Plug(spec).SetJournalling(false);
}

// A left click where a user would click: the middle of the widget, after
// scrolling it into sight as a user would.
inline void click(QWidget* widget, QPoint at = QPoint()) {
    ASSERT_NE(widget, nullptr);
    for (QWidget* w = widget->parentWidget(); w; w = w->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(w)) area->ensureWidgetVisible(widget);
    settle();
    ASSERT_TRUE(widget->isVisible()) << widget->metaObject()->className();
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier,
                      at.isNull() ? widget->rect().center() : at);
    settle();
}

// The button a tool bar shows for an action.
inline QToolButton* buttonOf(QMainWindow& window, QAction* action) {
    for (QToolBar* bar : window.findChildren<QToolBar*>())
        if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action))) return button;
    return nullptr;
}

// The action's button clicked on its tool bar.
inline void clickAction(QMainWindow& window, QAction* action) {
    QToolButton* button = buttonOf(window, action);
    ASSERT_NE(button, nullptr) << action->toolTip().toStdString();
    click(button);
}

// Opens the drop-down of an action's button by its arrow and clicks the
// menu entry `entry`.
inline void pickFromMenu(QMainWindow& window, QAction* action, QAction* entry) {
    QToolButton* button = buttonOf(window, action);
    ASSERT_NE(button, nullptr);
    bool picked = false;
    // The menu runs its own loop: the entry is clicked from inside it.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible() || picked) return;
        picked = true;
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                          menu->actionGeometry(entry).center());
    });
    poll.start(20);
    // The arrow is the button's right-hand strip.
    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier,
                      QPoint(button->width() - 3, button->height() / 2));
    waitFor([&] { return picked && !QApplication::activePopupWidget(); }, 5000);
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier,
                        QPoint(button->width() - 3, button->height() / 2));
    settle();
    ASSERT_TRUE(picked) << "the drop-down opened";
}

// Where an image point of a view's drawing widget lies on the widget.
inline QPoint widgetPoint(const ZxWidget& widget, QPointF image) {
    const QPointF centre((widget.width() - 1) / 2, (widget.height() - 1) / 2);
    const QPointF shown = widget.centerToImageCrood();
    const QPointF p = centre + (image - shown) * widget.getScale();
    return QPoint(qRound(p.x()), qRound(p.y()));
}

class UserWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        usbsim::Reset();
        apptest::clearStore();
        ASSERT_TRUE(files.isValid());
        QDir(files.path()).mkpath(QStringLiteral("images"));
        QDir(files.path()).mkpath(QStringLiteral("videos"));
        QSettings store(QString::fromLatin1(get__APP_ORG_NAME()),
                        QString::fromLatin1(get__CFG_NAME()));
        store.setValue(QStringLiteral("SavePath_Image"), imageDir());
        store.setValue(QStringLiteral("SavePath_Video"), videoDir());
        store.setValue(QStringLiteral("DefaultWorkDir"), imageDir());
        store.setValue(QStringLiteral("SettingLang"), QStringLiteral("en"));
    }
    void TearDown() override {
        closeWindow();
        usbsim::Reset();
        apptest::clearStore();
        // Every test starts from the English texts.
        if (g_ml) g_ml->init(QStringLiteral("en"), QCoreApplication::applicationDirPath());
    }

    QString imageDir() const { return files.filePath(QStringLiteral("images")); }
    QString videoDir() const { return files.filePath(QStringLiteral("videos")); }
    QStringList filesIn(const QString& dir, const QString& pattern) const {
        return QDir(dir).entryList({pattern}, QDir::Files, QDir::Name);
    }

    // The program's start: its main window as exe_main shows it, then sized
    // for the pictures.
    MainWindow& startWindow() {
        window = std::make_unique<MainWindow>(nullptr);
        showMainWindow(*window);
        window->setWindowState(Qt::WindowNoState);
        window->resize(1280, 900);
        settle(10);
        return *window;
    }
    // The window's close button: unsaved views asked about (answered No),
    // the camera closed, the settings saved.
    void closeWindow() {
        if (!window) return;
        const auto previous = answer;
        answer = apptest::pressButton(MsgNo);
        window->close();
        settle();
        qApp->removeEventFilter(window.get());
        window.reset();
        answer = previous;
    }

    ZxCtrlPanel& ctrlPanel() { return *Access::ctrlPanel(*window); }
    // The lines of the camera list that name a camera, in list order.
    QList<ZxLabel*> cameraLines() {
        QList<ZxLabel*> lines;
        for (ZxLabel* label : ctrlPanel().camListPanel()->findChildren<ZxLabel*>())
            if (label->type() != 0) lines << label;
        std::sort(lines.begin(), lines.end(),
                  [](ZxLabel* a, ZxLabel* b) { return a->position() < b->position(); });
        return lines;
    }
    // A click on the camera's line, until its live view shows frames.
    ZxVideoView* openCamera(int line = 0) {
        EXPECT_TRUE(waitFor([&] { return cameraLines().size() > line; }, 10000))
            << "the camera is listed";
        if (cameraLines().size() <= line) return nullptr;
        click(cameraLines()[line]);
        auto* live = qobject_cast<ZxVideoView*>(window->videoView());
        EXPECT_NE(live, nullptr) << "a live view opened";
        if (!live) return nullptr;
        EXPECT_TRUE(waitFor([&] { return !live->presentWidget()->getImage().isNull(); }, 20000))
            << "frames arrive";
        settle();
        return live;
    }
    // A click on the tab of a view.
    void clickTab(int index) {
        QTabBar* bar = Access::tabs(*window)->tabBar();
        click(bar, bar->tabRect(index).center());
        EXPECT_EQ(Access::tabs(*window)->currentIndex(), index);
    }
    // The frame the live view shows now.
    static QImage liveFrame(ZxVideoView& live) {
        return live.presentWidget()->getImage().convertToFormat(QImage::Format_RGB888);
    }

    QSize shoot(const char* name) { return APPTEST_SHOOT(*window, name); }

    QTemporaryDir files;
    std::function<void(QWidget*)> answer;
    apptest::ModalResponder responder{[this](QWidget* dialog) {
        if (answer)
            answer(dialog);
        else
            apptest::acceptDialog()(dialog);
    }};
    std::unique_ptr<MainWindow> window;
};

}  // namespace usertest
