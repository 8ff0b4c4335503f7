// The control panel's panel set-up: the variants chosen per camera kind and
// capability word, the panels shown by the camera's parameters, the panels
// enabled, the folded states kept under "PanelStatus", the live view's
// rectangles shown by the panels' state, and the wiring rows the full panel
// set carries. The real library on simulated cameras where a camera is
// involved, cameras of a given kind without a device elsewhere.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

#include "camera/control/ctrl_connections.h"
#include "camera/control/ctrl_panel.h"
#include "camera/control/ctrl_panel_status.h"
#include "camera/control/ctrl_setup_variants.h"
#include "camera/network/zx_ncamera.h"
#include "camera/uvc/zx_scamera.h"
#include "common/build_constants.h"
#include "common/camera_param_store.h"
#include "panels/cam_list_label.h"
#include "panels/cam_list_panel.h"
#include "panels/capture/capture_panel.h"
#include "panels/capture/n_capture_panel.h"
#include "panels/capture/oem_capture_panel_zavro.h"
#include "panels/capture/save_panel.h"
#include "panels/capture/trigger_panel.h"
#include "panels/chroma_panel.h"
#include "panels/color_panel.h"
#include "panels/cooling_panel.h"
#include "panels/dark_field_panel.h"
#include "panels/exposure/exp_panel.h"
#include "panels/gain_panel.h"
#include "panels/hist_panel.h"
#include "panels/white_balance/wb_panel.h"
#include "panels/white_balance/wb_roi_panel.h"
#include "panels/white_balance/wb_temp_tint_panel.h"
#include "shell/dock_bar.h"
#include "shell/main_window.h"
#include "shell/set_dlg.h"
#include "tests/app/camera/control/ctrl_window_fixture.h"
#include "tests/app/camera/usb/zx_ucamera_fixture.h"
#include "tests/app/camera/uvc/uvc_sim_support.h"
#include "tests/app/support/screenshot_support.h"
#include "vandrelnam.h"
#include "views/aux_rect.h"
#include "views/present_widget.h"
#include "views/video_view.h"

namespace {

using namespace ucamtest;
using Access = MainWindowTestAccess;

// The variant table over model records.
TEST(CtrlSetupVariantsTest, EachKindAndCapabilityWordGetsItsVariants) {
    using C = ZxCaptureVariant;
    using E = ZxExpVariant;
    using W = ZxWBVariant;
    using H = ZxChromaVariant;
    const struct {
        const char* what;
        ZxSetupCamera camera;
        C capture;
        E exposure;
        W whiteBalance;
        bool inMilliseconds;
        H chroma;
        bool chromaShown, histogramShown;
    } cases[] = {
        // clang-format off
        // what, {kind, trigger, OEM, capabilities, extension unit, colour switch},
        // capture, exposure, white balance, ms, chroma, chroma shown, histogram shown
        {"USB", {1, false, false, 0, false, true},
         C::Normal, E::Normal, W::TempTint, false, H::Plain, true, true},
        {"USB trigger", {1, true, false, 0, false, false},
         C::Trigger, E::Normal, W::TempTint, false, H::Plain, false, true},
        {"USB trigger, OEM build", {1, true, true, 0, false, true},
         C::Oem, E::Normal, W::TempTint, false, H::Plain, true, true},
        {"network, none", {2, false, false, 0, false, true},
         C::Normal, E::Normal, W::TempTint, false, H::Plain, true, false},
        {"network, rectangle and gains", {2, false, false, 0x800 | 0x40, false, false},
         C::Normal, E::Normal, W::Rect, false, H::Plain, false, false},
        {"network, gains and switch", {2, false, false, 0x40 | 0x20, false, false},
         C::Normal, E::Normal, W::Gains, false, H::Plain, false, false},
        {"network, switch", {2, true, true, 0x20 | 0x4000, false, true},
         C::Normal, E::LowLight, W::Auto, false, H::Plain, true, false},
        {"UVC, extension unit", {3, false, false, 0, true, true},
         C::Normal, E::Normal, W::Gains, false, H::Kept, false, false},
        {"UVC, none", {3, false, false, 0, false, true},
         C::Normal, E::LowLight, W::Auto, false, H::Kept, false, false},
        {"UVC 4", {4, false, false, 0, false, true},
         C::Normal, E::Normal, W::GainsWithMode, true, H::WithNegative, true, false},
        {"UVC 5", {5, false, false, 0, false, true},
         C::Normal, E::Normal, W::GainsWithMode, true, H::WithNegative, false, false},
        {"UVC 6", {6, false, false, 0, false, true},
         C::Normal, E::Normal, W::Rect, true, H::Plain, true, false},
        // clang-format on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ZxPanelVariants v = choosePanelVariants(c.camera);
        EXPECT_TRUE(v.known);
        EXPECT_EQ(v.capture, c.capture);
        EXPECT_EQ(v.exposure, c.exposure);
        EXPECT_EQ(v.whiteBalance, c.whiteBalance);
        EXPECT_EQ(v.inMilliseconds, c.inMilliseconds);
        EXPECT_EQ(v.chroma, c.chroma);
        EXPECT_EQ(v.chromaShown, c.chromaShown);
        EXPECT_EQ(v.histogramAndDarkFieldShown, c.histogramShown);
    }
    for (const int kind : {0, 7, -1}) EXPECT_FALSE(choosePanelVariants({kind}).known) << kind;
}

// A camera of a given kind that needs no device, with the support flags
// the set-up reads.
class KindCamera : public ZxCamera {
  public:
    struct Support {
        bool wb = true, wbRect = false, expRect = false;
    };
    KindCamera(int kind, Support support)
        : ZxCamera(QStringLiteral("kind"), QSize(64, 48), QSize(64, 48)),
          m_kind(kind),
          m_support(support) {
        curParams.expTime = {1000, 100, 1000000, true};
        curParams.autoExp = {1, 0, 1, true};
    }
    int camType() const override { return m_kind; }
    bool isWBSupp() const override { return m_support.wb; }
    bool isWBROISupp() const override { return m_support.wbRect; }
    bool isEXPROISupp() const override { return m_support.expRect; }

  private:
    int m_kind;
    Support m_support;
};

std::unique_ptr<ZxCamera> kindCamera(int kind, KindCamera::Support support = {}) {
    return std::make_unique<KindCamera>(kind, support);
}

class CtrlSetupTest : public UcamTest {
  protected:
    void SetUp() override {
        UcamTest::SetUp();
        window = std::make_unique<MainWindow>(nullptr);
        window->resize(1100, 900);
        window->show();
        panel = Access::ctrlPanel(*window);
    }
    void TearDown() override {
        panel->closeDevice();
        window.reset();
        UcamTest::TearDown();
    }
    void openUsb(modelids::Model model) {
        plug(model);
        emit panel->eventHotPlug();
        QCoreApplication::processEvents();
        for (const ZxCtrlCamEntry& entry : panel->camEntries())
            if (entry.type == CamEntryUsb) panel->onCamClicked(entry);
        ASSERT_NE(panel->camera(), nullptr);
        QCoreApplication::processEvents();
    }
    // Shown in the dock: the panels the set-up left, each visible.
    QList<ZxPanel*> visiblePanels() const {
        QList<ZxPanel*> shown;
        for (ZxPanel* p : panel->allPanels())
            if (p->isVisible()) shown << p;
        return shown;
    }
    template <typename T>
    T* find() const {
        for (ZxPanel* p : panel->allPanels())
            if (auto* typed = qobject_cast<T*>(p)) return typed;
        return nullptr;
    }
    ZxAuxRect* rect(eAuxRectType type) const {
        auto* live = qobject_cast<ZxVideoView*>(window->videoView());
        if (!live) return nullptr;
        ZxPresentWidget* w = live->presentWidget();
        return type == AuxRectExposure ? w->aeRect() : w->wbRect();
    }

    apptest::ModalResponder responder{apptest::acceptDialog()};
    std::unique_ptr<MainWindow> window;
    ZxCtrlPanel* panel = nullptr;
};

// Before any camera: the column in its order, the capture panel open and
// the rest folded, every panel disabled but the dark field's.
TEST_F(CtrlSetupTest, TheColumnStartsInOrderWithOnlyTheCapturePanelOpen) {
    const QList<ZxPanel*>& all = panel->allPanels();
    ASSERT_EQ(all.size(), 23);  // no OEM panel in this build
    EXPECT_EQ(panel->oemCapturePanel(), nullptr);
    EXPECT_EQ(panel->panels().size(), 16);
    EXPECT_EQ(visiblePanels(), panel->panels());
    EXPECT_EQ(Access::dockBar(*window)->panels(), panel->panels());
    EXPECT_EQ(all.first(), panel->camListPanel());
    EXPECT_EQ(panel->panels().first(), panel->camListPanel());
    EXPECT_EQ(panel->panels()[1], panel->curCapturePanel());
    EXPECT_FALSE(panel->camListPanel()->isCollapse());
    EXPECT_TRUE(qobject_cast<ZxNCapturePanel*>(panel->curCapturePanel()));
    EXPECT_FALSE(panel->curCapturePanel()->isCollapse());
    int y = -1;
    for (ZxPanel* p : panel->panels()) {
        if (p != panel->curCapturePanel() && p != panel->camListPanel()) {
            EXPECT_TRUE(p->isCollapse()) << p->title().toStdString();
        }
        EXPECT_GT(p->y(), y);
        y = p->y();
    }
    EXPECT_FALSE(panel->curExpPanel()->groupBox()->isEnabled());
    EXPECT_TRUE(find<ZxDfcPanel>()->groupBox()->isEnabled());
    EXPECT_FALSE(panel->curCapturePanel()->captureButton()->isEnabled());
}

// End to end on the simulated models: what each carries decides the
// panels; a trigger camera gets the trigger panel and no exposure panel,
// with a 5 s exposure limit whatever its own maximum; the dock bar follows.
TEST_F(CtrlSetupTest, SimulatedModelsGetThePanelsOfWhatTheyCarry) {
    const struct {
        modelids::Model model;
        bool trigger, wb, chroma, cooling;
    } cases[] = {
        {modelids::kModel09, false, true, true, false},
        {modelids::kModel25, false, false, false, false},
        {modelids::kModel23, true, true, true, true},
        {modelids::kModel09, false, true, true, false},  // back from a trigger camera
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(modelids::Identity(c.model).designation);
        panel->closeDevice();
        usbsim::Reset();
        openUsb(c.model);
        ZxCamera& cam = *panel->camera();
        const CameraParam& p = cam.curParams;
        EXPECT_EQ(qobject_cast<ZxTriggerPanel*>(panel->curCapturePanel()) != nullptr, c.trigger);
        EXPECT_EQ(qobject_cast<ZxNCapturePanel*>(panel->curCapturePanel()) != nullptr, !c.trigger);
        EXPECT_EQ(panel->curExpPanel()->isVisible(), !c.trigger);
        EXPECT_EQ(panel->curWBPanel()->isVisible(), c.wb);
        EXPECT_TRUE(qobject_cast<ZxTWBPanel*>(panel->curWBPanel()));
        EXPECT_EQ(panel->curChromaPanel()->isVisible(), c.chroma);
        EXPECT_EQ(find<ZxTecPanel>()->isVisible(), c.cooling);
        EXPECT_TRUE(panel->histPanel()->isVisible());
        EXPECT_TRUE(find<ZxDfcPanel>()->isVisible());
        EXPECT_EQ(panel->exposureLimit(), c.trigger ? 5000000 : p.expTime.maximum);
        EXPECT_EQ(panel->curCapturePanel()->expTimeEntry(), p.expTimeEntry.enabled);
        EXPECT_EQ(visiblePanels(), panel->panels());
        EXPECT_EQ(Access::dockBar(*window)->panels(), panel->panels());
        // Filled: the resolution boxes, enabled controls.
        EXPECT_EQ(panel->curCapturePanel()->previewResBox()->count(), cam.resolutions().size());
        EXPECT_TRUE(panel->curCapturePanel()->captureButton()->isEnabled());
        EXPECT_TRUE(panel->colorPanel()->groupBox()->isEnabled());
    }
}

// Kinds without a device: the variants a kind gets are shown alone, and a
// USB camera after a kind-4 camera shows the temperature panel again.
TEST_F(CtrlSetupTest, AVariantGoesWhenACameraOfAnotherKindOpens) {
    panel->openCamera(kindCamera(4));
    ZxWBPanel* kind4 = panel->curWBPanel();
    EXPECT_FALSE(qobject_cast<ZxTWBPanel*>(kind4));
    EXPECT_TRUE(kind4->isVisible());
    EXPECT_TRUE(panel->curExpPanel()->inMilliseconds);
    EXPECT_FALSE(panel->histPanel()->isVisible());
    panel->closeDevice();
    panel->openCamera(kindCamera(1));
    EXPECT_FALSE(kind4->isVisible());
    EXPECT_TRUE(qobject_cast<ZxTWBPanel*>(panel->curWBPanel()));
    EXPECT_FALSE(panel->curExpPanel()->inMilliseconds);
    int wbShown = 0;
    for (ZxPanel* p : visiblePanels()) wbShown += qobject_cast<ZxWBPanel*>(p) != nullptr;
    EXPECT_EQ(wbShown, 1);
    EXPECT_TRUE(panel->histPanel()->isVisible());
    // Kind 5 never shows a chroma panel, even with the colour switch.
    panel->closeDevice();
    auto five = kindCamera(5);
    five->curParams.mono.enabled = true;
    panel->openCamera(std::move(five));
    for (ZxPanel* p : visiblePanels()) EXPECT_FALSE(qobject_cast<ZxChromaPanel*>(p));
}

// The folded states are written at every close, for the current variants,
// and read back at the next set-up.
TEST_F(CtrlSetupTest, FoldedStatesAreWrittenAtCloseAndLoadedAtOpen) {
    panel->openCamera(kindCamera(1));
    panel->colorPanel()->changePanelStatus();       // opened
    panel->curCapturePanel()->changePanelStatus();  // folded
    panel->closeDevice();
    const QSettings store(QString::fromLatin1(get__APP_ORG_NAME()),
                          QString::fromLatin1(get__CFG_NAME()));
    for (const ZxPanelStatusKey& k : kPanelStatusKeys) {
        SCOPED_TRACE(k.key);
        const QString key = QStringLiteral("PanelStatus/") + k.key;
        ASSERT_TRUE(store.contains(key));
        const int expected = QByteArray(k.key) == "PanelColor"     ? 0
                             : QByteArray(k.key) == "PanelCapture" ? 1
                                                                   : k.folded;
        EXPECT_EQ(store.value(key).toInt(), expected);
    }
    // Read back at the next open, out-of-range values held to 0 and 1.
    cfgWrite(kPanelStatusGroup, "PanelCapture", 0);
    cfgWrite(kPanelStatusGroup, "PanelHist", -4);
    cfgWrite(kPanelStatusGroup, "PanelGain", 7);
    panel->colorPanel()->changePanelStatus();
    panel->openCamera(kindCamera(1));
    EXPECT_FALSE(panel->curCapturePanel()->isCollapse());
    EXPECT_FALSE(panel->colorPanel()->isCollapse());
    EXPECT_FALSE(panel->histPanel()->isCollapse());
    EXPECT_TRUE(find<ZxGainPanel>()->isCollapse());
    EXPECT_TRUE(panel->curExpPanel()->isCollapse());
}

// Panels are usable while the live view is current; the dark-field panel
// follows the capture panel's mode alone.
TEST_F(CtrlSetupTest, PanelsAreEnabledWithTheLiveViewAndTheDarkFieldByTriggerMode) {
    openUsb(modelids::kModel23);
    auto* trigger = qobject_cast<ZxTriggerPanel*>(panel->curCapturePanel());
    ASSERT_NE(trigger, nullptr);
    ZxPanel* dfc = find<ZxDfcPanel>();
    EXPECT_TRUE(panel->curWBPanel()->groupBox()->isEnabled());
    panel->enablePanels(false);
    EXPECT_FALSE(panel->curWBPanel()->groupBox()->isEnabled());
    EXPECT_FALSE(trigger->captureButton()->isEnabled());
    EXPECT_TRUE(dfc->groupBox()->isEnabled());
    panel->enablePanels(true);
    trigger->triggerModeButton()->click();
    panel->enablePanels(true);
    EXPECT_TRUE(trigger->isTriggerMode());
    EXPECT_FALSE(dfc->groupBox()->isEnabled());
    // The snapshot size box only with a snapshot list of its own.
    EXPECT_EQ(trigger->snapResBox()->isEnabled(), panel->camera()->sameSnapResolutions());
}

// The rectangles on the live view follow the panels that carry them.
TEST_F(CtrlSetupTest, TheRectanglesAreShownOnlyWhileTheirPanelsAskForThem) {
    KindCamera::Support all{true, true, true};
    const struct {
        const char* what;
        KindCamera::Support support;
        bool expOpen, autoExp, wbOpen;
        bool expHidden, wbHidden;
    } cases[] = {
        {"both shown", all, true, true, true, false, false},
        {"exposure folded", all, false, true, true, true, false},
        {"manual exposure", all, true, false, true, true, false},
        {"white balance folded", all, true, true, false, false, true},
        {"no exposure rectangle", {true, true, false}, true, true, true, true, false},
        {"no white-balance rectangle", {true, false, true}, true, true, true, false, true},
        {"no white balance", {false, true, true}, true, true, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        panel->closeDevice();
        // Kind 6: the usual exposure panel and the rectangle panel.
        panel->openCamera(kindCamera(6, c.support));
        ASSERT_TRUE(qobject_cast<ZxROIWBPanel*>(panel->curWBPanel()));
        if (panel->curExpPanel()->isCollapse() == c.expOpen)
            panel->curExpPanel()->changePanelStatus();
        if (panel->curWBPanel()->isCollapse() == c.wbOpen) panel->curWBPanel()->changePanelStatus();
        panel->curExpPanel()->setAutoExp(c.autoExp);
        panel->onAuxRectChanged();
        ASSERT_NE(rect(AuxRectExposure), nullptr);
        EXPECT_EQ(rect(AuxRectExposure)->m_hidden, c.expHidden);
        EXPECT_EQ(rect(AuxRectWhiteBalance)->m_hidden, c.wbHidden || !panel->curWBPanel()->isROi());
    }
}

// The number of connections from an object's signal.
struct ReceiverCount : QObject {
    using QObject::receivers;
    static int of(const QObject& sender, const char* signal) {
        const QByteArray code = QByteArray("2") + signal;
        return (sender.*(&ReceiverCount::receivers))(code.constData());
    }
};

// With the full panel set, every row whose ends carry the signature is made
// exactly once, a second open included, and undone at close; the trigger
// panel's time fits the camera's slot through its normalised signature.
TEST_F(CtrlSetupTest, TheFullPanelSetCarriesEachRowOnceAfterASecondOpen) {
    openUsb(modelids::kModel23);
    const int rows = panel->wiredRows();
    panel->closeDevice();
    openUsb(modelids::kModel23);
    EXPECT_EQ(panel->wiredRows(), rows);
    EXPECT_GE(rows, 60);

    ZxCapturePanel* trigger = panel->curCapturePanel();
    ASSERT_TRUE(qobject_cast<ZxTriggerPanel*>(trigger));
    bool triggerTimeRow = false;
    for (const ZxWireRow& row : kWireRows)
        if (QByteArray(row.signal).startsWith("triggerTimeChange")) {
            triggerTimeRow = true;
            EXPECT_TRUE(wireRowFits(row, trigger, panel->camera()));
        }
    EXPECT_TRUE(triggerTimeRow);

    // Per panel signal: the connections while open less those after close
    // are the rows that fit it.
    struct Use {
        QObject* sender;
        const char* signal;
        int rows;
        int open;
    };
    QList<Use> uses;
    const auto roleObject = [&](ZxWireRole role) -> QObject* {
        switch (role) {
            case ZxWireRole::Camera:
                return panel->camera();
            case ZxWireRole::Control:
                return panel;
            case ZxWireRole::MainWindow:
                return window.get();
            case ZxWireRole::Capture:
                return panel->curCapturePanel();
            case ZxWireRole::Exposure:
                return panel->curExpPanel();
            case ZxWireRole::WhiteBalance:
                return panel->curWBPanel();
            case ZxWireRole::Color:
                return panel->colorPanel();
            case ZxWireRole::Chroma:
                return panel->curChromaPanel();
            case ZxWireRole::Histogram:
                return panel->histPanel();
            default:
                return nullptr;
        }
    };
    for (const ZxWireRow& row : kWireRows) {
        QObject* sender = roleObject(row.sender);
        QObject* receiver = roleObject(row.receiver);
        if (row.sender == ZxWireRole::Camera || !sender || !receiver) continue;
        if (!wireRowFits(row, sender, receiver)) continue;
        auto same = std::find_if(uses.begin(), uses.end(), [&](const Use& u) {
            return u.sender == sender && QByteArray(u.signal) == row.signal;
        });
        if (same != uses.end())
            ++same->rows;
        else
            uses.append({sender, row.signal, 1, ReceiverCount::of(*sender, row.signal)});
    }
    EXPECT_GE(uses.size(), 20);
    panel->closeDevice();
    for (const Use& u : uses)
        EXPECT_EQ(u.open - ReceiverCount::of(*u.sender, u.signal), u.rows) << u.signal;
}

// The trigger actions: a zero time does nothing, a time out of range
// warns and ends the run (its stop reaches the camera), a stop never warns,
// a run locks the panel but its own button and a stop frees it.
TEST_F(CtrlSetupTest, TriggerActionsCheckTheTimeAndLockThePanelWhileTheyRun) {
    const struct {
        const char* what;
        long long time;
        eTriggerType action;
        int warnings;
        QList<int> sent;  // eventTrigger's actions
        bool recordEnabled;
    } cases[] = {
        {"zero time", 0, TriggerSingle, 0, {}, true},
        {"too long", 2000000, TriggerSingle, 1, {TriggerStop}, true},
        {"too short", 5, TriggerLoop, 1, {TriggerStop}, true},
        {"stop out of range", 2000000, TriggerStop, 0, {TriggerStop}, true},
        {"single", 5000, TriggerSingle, 0, {TriggerSingle}, false},
        {"sequence", 5000, TriggerSequence, 0, {TriggerSequence}, false},
        {"another action", 5000, eTriggerType(7), 0, {7}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        panel->closeDevice();
        auto camera = kindCamera(1);
        camera->curParams.triggerTime = {c.time, 10, 1000000, true};
        camera->curParams.expGain = {100, 100, 500, true};
        panel->openCamera(std::move(camera));
        auto* trigger = qobject_cast<ZxTriggerPanel*>(panel->curCapturePanel());
        ASSERT_NE(trigger, nullptr);
        QSignalSpy warnings(panel, &ZxCtrlPanel::warnOccured);
        QSignalSpy sent(panel, &ZxCtrlPanel::eventTrigger);
        panel->onTrigger(c.action);
        EXPECT_EQ(warnings.count(), c.warnings);
        QList<int> actions;
        for (const QList<QVariant>& s : sent) actions << *static_cast<const int*>(s[0].constData());
        EXPECT_EQ(actions, c.sent);
        EXPECT_EQ(trigger->recordButton()->isEnabled(), c.recordEnabled);
        if (c.action == TriggerSequence) {
            // Inside the trigger group, which video mode leaves disabled.
            EXPECT_TRUE(trigger->sequenceButton()->isEnabledTo(trigger->triggerGroup()));
            EXPECT_FALSE(trigger->optionButton()->isEnabledTo(trigger->triggerGroup()));
            EXPECT_FALSE(trigger->gainSlider()->isEnabled());
            panel->onTrigger(TriggerStop);
            EXPECT_TRUE(trigger->recordButton()->isEnabled());
            EXPECT_TRUE(trigger->gainSlider()->isEnabled());
        }
    }
}

// A picture of the main window with a simulated USB camera open and the
// whole column of its panels, each unfolded.
TEST_F(CtrlSetupTest, PictureOfTheFullColumnWithAnOpenCamera) {
    window->resize(1280, 1000);
    openUsb(modelids::kModel23);
    for (ZxPanel* p : panel->panels())
        if (p->isCollapse()) p->changePanelStatus();
    spin(300);
    APPTEST_SHOOT(*window, "ctrl_full_column.png");
    auto* scroll = panel->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    APPTEST_SHOOT(*window, "ctrl_full_column_end.png");
}

// The control panel of the "Zavro" build.
class CtrlSetupOemTest : public CtrlSetupTest {
  protected:
    void SetUp() override {
        ZxCtrlPanel::setOrganisation("Zavro");
        CtrlSetupTest::SetUp();
    }
    void TearDown() override {
        CtrlSetupTest::TearDown();
        ZxCtrlPanel::setOrganisation(get__APP_ORG_NAME());
    }
};

// Under "Zavro" the OEM panel replaces the capture panel, carries its
// rows, and runs a timed capture on a simulated camera to its end: two
// images a second apart in the chosen folder, then the panel shows the
// run over.
TEST_F(CtrlSetupOemTest, TheOemPanelReplacesTheCapturePanelAndRunsATimedCapture) {
    ZxOemCapturePanel_ZAVRO* oem = panel->oemCapturePanel();
    ASSERT_NE(oem, nullptr);
    EXPECT_EQ(panel->curCapturePanel(), oem);
    EXPECT_EQ(panel->allPanels().size(), 24);
    EXPECT_EQ(panel->panels()[1], oem);
    EXPECT_TRUE(find<ZxNCapturePanel>()->isHidden());

    // Opened by a click on its line in the list, as a user does.
    plug(modelids::kModel09);
    emit panel->eventHotPlug();
    QCoreApplication::processEvents();
    auto* line = panel->camListPanel()->findChild<ZxLabel*>();
    ASSERT_NE(line, nullptr);
    QTest::mouseClick(line, Qt::LeftButton);
    ASSERT_NE(panel->camera(), nullptr);
    spin(300);
    EXPECT_EQ(panel->curCapturePanel(), oem);
    EXPECT_TRUE(oem->isVisible());
    EXPECT_FALSE(find<ZxNCapturePanel>()->isVisible());
    EXPECT_FALSE(find<ZxTriggerPanel>()->isVisible());
    EXPECT_TRUE(oem->controls().startStop->isEnabled());
    for (const ZxWireRow& row : kWireRows) {
        const QByteArray signal(row.signal);
        if (row.sender != ZxWireRole::Capture) continue;
        if (!signal.startsWith("focusValueChanged") && !signal.startsWith("lightValueChanged") &&
            !signal.startsWith("startCapture") && !signal.startsWith("showWatermark"))
            continue;
        QObject* receiver =
            row.receiver == ZxWireRole::Camera ? static_cast<QObject*>(panel->camera()) : panel;
        EXPECT_TRUE(wireRowFits(row, oem, receiver)) << row.signal;
    }
    APPTEST_SHOOT(*window, "ctrl_oem_column.png");

    QTemporaryDir dir;
    SSParam save;
    save.imagePath = save.videoPath = dir.path();
    Access::setDlg(*window)->savePanel()->setParams(save);
    const ZxOemCapturePanel_ZAVRO::Controls& ui = oem->controls();
    ui.intervalMinutes->setValue(0);
    ui.intervalSeconds->setValue(1);
    ui.countChoice->click();
    ui.count->setValue(2);
    if (ui.compSwitch->isChecked()) ui.compSwitch->click();
    ui.startStop->click();
    ZxCamera* open = panel->camera();
    ASSERT_TRUE(open->isAutoCapture());
    ASSERT_TRUE(waitFor([&] { return !open->isAutoCapture(); }, 15000));
    panel->saveQueue().waitIdle();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"0001.jpg", "0002.jpg"}));
    EXPECT_EQ(panel->autoCapFailures(), 0);
    spin(100);
    // The run over: the button offers a new start.
    EXPECT_TRUE(ui.intervalSeconds->isEnabled());
}

// The OEM panel's information line names the open camera's sensor
// temperature, and none while no camera is open.
TEST_F(CtrlSetupOemTest, TheInformationLineNamesTheOpenCamerasTemperature) {
    ZxOemCapturePanel_ZAVRO* oem = panel->oemCapturePanel();
    ASSERT_NE(oem, nullptr);
    const QLabel* temperature = oem->controls().temperature;
    oem->showInfo();
    EXPECT_TRUE(temperature->text().isEmpty());
    openUsb(modelids::kModel23);
    oem->showInfo();
    EXPECT_FALSE(temperature->text().isEmpty());
    EXPECT_EQ(temperature->text(), panel->camera()->tempInfo(false));
}

// A simulated UVC camera and the scripted network camera, listed and
// clicked in the main window, get their kind's variants; neither shows the
// histogram or dark-field panel.
class CtrlSetupKindsTest : public CtrlWindowTest {};

TEST_F(CtrlSetupKindsTest, UvcAndNetworkCamerasGetTheirKindsVariants) {
    uvctest::PluggedCameras plugged;
    plugged.add(uvctest::plugUvc(0xAA47, 0x2111, {}, 41));
    const auto entryOfType = [&](int type) {
        for (const ZxCtrlCamEntry& entry : panel->camEntries())
            if (entry.type == type) return entry;
        return ZxCtrlCamEntry{};
    };
    ASSERT_TRUE(waitFor([&] { return entryOfType(CamEntryUvc).type == CamEntryUvc; }, 5000));
    window->orvixnamEvent(1, 0);  // the network library's first list
    QCoreApplication::processEvents();
    ASSERT_EQ(entryOfType(CamEntryNetwork).type, CamEntryNetwork);

    const char* const wbClass[] = {"ZxTWBPanel", "ZxAWBPanel", "ZxRGBWBPanel", "ZxRGBWBPanel",
                                   "ZxROIWBPanel"};
    for (const int type : {int(CamEntryUvc), int(CamEntryNetwork)}) {
        SCOPED_TRACE(type);
        panel->onCamClicked(entryOfType(type));
        ZxCamera* open = panel->camera();
        ASSERT_NE(open, nullptr);
        ZxSetupCamera record;
        record.kind = open->camType();
        record.mono = open->curParams.mono.enabled;
        if (auto* network = qobject_cast<ZxNCamera*>(open))
            record.capabilities = network->deviceRecord().capabilities;
        if (auto* uvc = qobject_cast<ZxSCamera*>(open)) record.extensionUnit = uvc->xuCtrl();
        EXPECT_EQ(type == CamEntryUvc, record.kind >= 3 && record.kind <= 6);
        const ZxPanelVariants v = choosePanelVariants(record);
        ASSERT_TRUE(v.known);
        EXPECT_STREQ(panel->curWBPanel()->metaObject()->className(), wbClass[int(v.whiteBalance)]);
        EXPECT_STREQ(panel->curExpPanel()->metaObject()->className(),
                     v.exposure == ZxExpVariant::Normal ? "ZxNExpPanel" : "ZxLLExpPanel");
        EXPECT_EQ(panel->curExpPanel()->inMilliseconds, v.inMilliseconds);
        EXPECT_EQ(panel->curWBPanel()->isVisible(), open->isWBSupp());
        EXPECT_TRUE(qobject_cast<ZxNCapturePanel*>(panel->curCapturePanel()));
        EXPECT_FALSE(panel->histPanel()->isVisible());
        EXPECT_FALSE(panel->histPanel()->isVisibleTo(panel));
        panel->closeDevice();
    }
}

}  // namespace
