/*
 * Builds the column of parameter panels, lists the cameras found through the USB, UVC and network
 * libraries, and owns the one camera that may be open. A click on a listed line copies the device
 * record, makes a camera of that kind and opens it with a live view tab. Closing stops the timer,
 * undoes the wiring and frees the camera; errors and a listing that no longer holds the camera
 * lead there too. While a camera is open, a timer reports its state every second, and histogram
 * rows cross from the library's thread to the GUI thread under a mutex.
 */
#include "camera/control/ctrl_panel.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

#include "camera/base/camera.h"
#include "camera/base/lib_loader.h"
#include "camera/base/record_text.h"
#include "camera/control/ctrl_hist.h"
#include "camera/network/zx_ncamera.h"
#include "camera/usb/zx_ucamera.h"
#include "camera/uvc/zx_scamera.h"
#include "common/build_constants.h"
#include "common/map_loader.h"
#include "common/time_units.h"
#include "common/window_host.h"
#include "measure/measure_manager.h"
#include "panels/bitdepth_panel.h"
#include "panels/cam_list_panel.h"
#include "panels/capture/capture_panel.h"
#include "panels/capture/n_capture_panel.h"
#include "panels/capture/oem_capture_panel_zavro.h"
#include "panels/capture/trigger_panel.h"
#include "panels/chroma_panel.h"
#include "panels/color_panel.h"
#include "panels/cooling_panel.h"
#include "panels/dark_field_panel.h"
#include "panels/exposure/exp_ll_panel.h"
#include "panels/exposure/exp_n_panel.h"
#include "panels/flip_panel.h"
#include "panels/frame_panel.h"
#include "panels/gain_panel.h"
#include "panels/hist_panel.h"
#include "panels/misc_panel.h"
#include "panels/panel.h"
#include "panels/power_panel.h"
#include "panels/sample_panel.h"
#include "panels/white_balance/wb_auto_panel.h"
#include "panels/white_balance/wb_rgb_panel.h"
#include "panels/white_balance/wb_roi_panel.h"
#include "panels/white_balance/wb_temp_tint_panel.h"
#include "views/video_view.h"

namespace {

constexpr int kInfoIntervalMs = 1000;
// showHistogram draws nothing unless it gets exactly 4 * 256 values, so this has to agree with the
// count in ctrl_hist.cpp.
constexpr int kHistogramValues = 256;

// The program's UVC device factory: the one already set (tests set their
// own), else one made on the first listing and kept for the program's life
// (it goes with the application object).
ZXSCMOSCAMERA* uvcFactory() {
    // The QPointer becomes null when the application object deletes the factory, so the test below
    // does not follow a dangling pointer.
    static QPointer<ZXSCMOSCAMERA> made;
    if (!ZxSCameraF::m_pSCam) {
        if (!made) {
            made = new ZXSCMOSCAMERAMAC;
            made->setParent(QCoreApplication::instance());
        }
        ZxSCameraF::m_pSCam = made;
    }
    return ZxSCameraF::m_pSCam;
}

}  // namespace

// The device buffers get their full size here because the libraries write into them during a
// listing. makePanels must come before makeScrollArea, which lays the panels out, and before
// enumCamList, which fills the camera list panel.
ZxCtrlPanel::ZxCtrlPanel(QWidget* parent)
    : QWidget(parent),
      m_layout(new QVBoxLayout(this)),
      m_content(new QVBoxLayout),
      m_usbDevices(VANDRELCAM_MAX),
      m_netDevices(VANDRELNAM_MAX) {
    // A queued signal can only carry argument types known to Qt's meta-type system, so the types
    // are registered before anything is connected.
    qRegisterMetaType<ZxCtrlCamEntry>();
    qRegisterMetaType<eTriggerType>("eTriggerType");
    registerCameraEventTypes();
    makePanels();
    makeScrollArea();
    enablePanels(false);
    // The library's thread emits: the automatic connection queues it here.
    connect(this, &ZxCtrlPanel::eventHotPlug, this, &ZxCtrlPanel::onEventHotPlug);
    // Connected before any camera's thread can emit: the library's thread
    // only posts the call, the rows cross under the pending histogram's mutex.
    connect(this, &ZxCtrlPanel::histogramMeasured, this, &ZxCtrlPanel::onHistogramReady,
            Qt::QueuedConnection);
    // Likewise for the save workers' failures.
    connect(this, &ZxCtrlPanel::timedSaveFailed, this, &ZxCtrlPanel::onTimedSavesFailed,
            Qt::QueuedConnection);
    // Set up after timedSaveFailed is connected, so a worker's first failure already has a
    // receiver.
    setSaveQueue(&ZxCtrlPanel::writeTimedCaptureImage, ZxSaveQueue::defaultLimits());
    // This first listing leaves the network out; the listings made on a hot plug or an enumeration
    // event include it where it is supported.
    enumCamList(true);
}

namespace {

QByteArray& organisationName() {
    static QByteArray name(get__APP_ORG_NAME());
    return name;
}

}  // namespace

// Affects only control panels built afterwards, since makePanels reads the name once to choose the
// capture panel.
void ZxCtrlPanel::setOrganisation(const QByteArray& name) {
    organisationName() = name;
}

QByteArray ZxCtrlPanel::organisation() {
    return organisationName();
}

// Returns null for a null name or any name but the one compared here, and makePanels then keeps
// the ordinary capture panel as the current one.
ZxOemCapturePanel_ZAVRO* ZxCtrlPanel::makeCaptureOem(const char* org) {
    if (!org || std::strcmp(org, "Zavro") != 0) return nullptr;
    auto* panel = new ZxOemCapturePanel_ZAVRO(this);
    // The function runs each time the panel asks, so it looks at m_camera anew and gives an empty
    // text while no camera is open.
    panel->setTemperatureSource(
        [this] { return m_camera ? m_camera->tempInfo(false) : QString(); });
    return panel;
}

// Every panel with the control panel as parent, the variants of a kind
// beside the one current until a camera opens; hidden ones wait for it.
void ZxCtrlPanel::makePanels() {
    m_camListPanel = new ZxCamListPanel(this);
    connect(m_camListPanel, &ZxCamListPanel::camClicked, this,
            qOverload<ZXCamList>(&ZxCtrlPanel::onCamClicked));
    m_nCapture = new ZxNCapturePanel(this);
    m_triggerCapture = new ZxTriggerPanel(this);
    m_triggerCapture->setVisible(false);
    m_oemCapture = makeCaptureOem(organisation().constData());
    if (m_oemCapture) m_nCapture->setVisible(false);
    // The cast gives both branches of the conditional a common type. From here on m_capturePanel
    // is the variant that the rest of the code talks to.
    m_capturePanel = m_oemCapture ? static_cast<ZxCapturePanel*>(m_oemCapture) : m_nCapture;

    m_nExp = new ZxNExpPanel(this);
    m_llExp = new ZxLLExpPanel(this);
    m_llExp->setVisible(false);
    m_expPanel = m_nExp;

    m_tempTintWB = new ZxTWBPanel(this);
    m_autoWB = new ZxAWBPanel(this);
    m_rgbWB = new ZxRGBWBPanel(this, false);
    m_rgbModeWB = new ZxRGBWBPanel(this, true);
    m_roiWB = new ZxROIWBPanel(this);
    for (ZxPanel* hidden : {static_cast<ZxPanel*>(m_autoWB), static_cast<ZxPanel*>(m_rgbWB),
                            static_cast<ZxPanel*>(m_rgbModeWB), static_cast<ZxPanel*>(m_roiWB)})
        hidden->setVisible(false);
    m_wbPanel = m_tempTintWB;

    m_colorPanel = new ZxColorPanel(this);
    m_powerPanel = new ZxPowerPanel(this);
    m_framePanel = new ZxFramePanel(this);
    m_chroma = new ZxChromaPanel(this, false);
    m_chromaNegative = new ZxChromaPanel(this, true);
    m_chromaNegative->setVisible(false);
    m_chromaPanel = m_chroma;
    m_flipPanel = new ZxFlipPanel(this);
    m_samplePanel = new ZxSamplePanel(this);
    m_bitdepthPanel = new ZxBitdepthPanel(this);
    m_histPanel = new ZxHistPanel(this);
    m_dfcPanel = new ZxDfcPanel(this);
    m_tecPanel = new ZxTecPanel(this);
    m_miscPanel = new ZxMiscPanel(this);
    m_gainPanel = new ZxGainPanel(this);
    collapseInitialPanels();

    m_allPanels = {m_camListPanel, m_nCapture, m_triggerCapture};
    if (m_oemCapture) m_allPanels << m_oemCapture;
    m_allPanels << m_nExp << m_llExp << m_tempTintWB << m_autoWB << m_rgbWB << m_rgbModeWB
                << m_roiWB << m_colorPanel << m_powerPanel << m_framePanel << m_chroma
                << m_chromaNegative << m_flipPanel << m_samplePanel << m_bitdepthPanel
                << m_histPanel << m_dfcPanel << m_gainPanel << m_tecPanel << m_miscPanel;
    // m_allPanels holds every variant and fills the column, while this list holds only the current
    // variant of each kind, in the same order. reLayoutPanels uses the first for the positions and
    // this one to decide what is visible.
    m_shownPanels = {m_camListPanel, m_capturePanel, m_expPanel,      m_wbPanel,
                     m_colorPanel,   m_powerPanel,   m_framePanel,    m_chromaPanel,
                     m_flipPanel,    m_samplePanel,  m_bitdepthPanel, m_histPanel,
                     m_dfcPanel,     m_gainPanel,    m_tecPanel,      m_miscPanel};
}

// The capture panels and the camera list start open, the rest folded.
void ZxCtrlPanel::collapseInitialPanels() {
    // Runs after the current variants are chosen, because it reaches them through m_expPanel,
    // m_wbPanel and m_chromaPanel; the variants not current keep the state they were built with.
    ZxPanel* const folded[] = {m_expPanel,      m_wbPanel,     m_colorPanel, m_powerPanel,
                               m_framePanel,    m_chromaPanel, m_flipPanel,  m_samplePanel,
                               m_bitdepthPanel, m_histPanel,   m_dfcPanel,   m_tecPanel,
                               m_miscPanel,     m_gainPanel};
    for (ZxPanel* panel : folded) panel->changePanelStatus();
}

// The panels in a scroll area of their own, narrow enough for the dock.
void ZxCtrlPanel::makeScrollArea() {
    auto* content = new QWidget;
    content->setLayout(m_content);
    // Hidden variants are added too: a hidden widget takes no room in a layout, so switching
    // variants needs no new layout. Adding a panel also makes the content widget its parent.
    for (ZxPanel* panel : m_allPanels) m_content->addWidget(panel);
    // The stretch takes up spare height, so the panels stay packed at the top.
    m_content->addStretch(1);
    m_content->setSizeConstraint(QLayout::SetMinimumSize);
    m_content->setContentsMargins(1, 1, 1, 1);
    m_content->setSpacing(1);
    content->setContentsMargins(0, 0, 0, 0);

    m_scroll = new QScrollArea(this);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_scroll->setMinimumWidth(DpiScale(320));
    m_scroll->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    m_scroll->setWidget(content);
    // The text form of connect picks the repaint() without arguments and drops the scroll
    // position.
    connect(m_scroll->verticalScrollBar(), SIGNAL(valueChanged(int)), content, SLOT(repaint()));
    m_layout->setContentsMargins(1, 1, 1, 1);
    m_layout->addWidget(m_scroll);
    setMaximumWidth(DpiScale(640));
    fitColumnWidth();
}

// Wide enough for the widest panel shown beside the vertical scroll bar:
// with no horizontal scroll bar a narrower column would cut controls off.
void ZxCtrlPanel::fitColumnWidth() {
    // Needs the widget already set in the scroll area. With a content width of 350, a frame of 1
    // on each side and a bar of 16 the minimum becomes 368; a content of 290 would need only 308,
    // so the scaled 320 applies if that is larger.
    const int content = m_scroll->widget()->minimumSizeHint().width();
    const int frame = 2 * m_scroll->frameWidth();
    const int bar = m_scroll->verticalScrollBar()->sizeHint().width();
    m_scroll->setMinimumWidth(std::max(DpiScale(320), content + frame + bar));
}

// The main window closes the live tab (and so the camera) before this
// runs; a camera still open is closed here without reaching the window,
// which is itself going, so no library thread calls into a freed camera.
ZxCtrlPanel::~ZxCtrlPanel() {
    if (m_camera) {
        m_camera->closeDevice();
        m_camera.reset();
    }
    // Written out while the panel is whole; failures it posts are dropped
    // with the panel's events.
    m_saveQueue.reset();
}

// ---- enumeration ----------------------------------------------------------

void ZxCtrlPanel::enumCamList(bool skipNetwork) {
    // USB cameras must be listed before network ones, because enumNCamList removes the USB entry
    // of the camera it is about to add.
    m_entries.clear();
    enumUCamList();
    if (get__SUPPORT_SCAM()) enumSCamList();
    if (!skipNetwork && get__SUPPORT_NAM()) enumNCamList();
    // The placeholder's type matches no branch of onCamClicked, so clicking it does nothing.
    if (m_entries.isEmpty()) m_entries.append({g_ml->value("ids_nodevice"), CamEntryNone, 0});
    showCamList();
}

void ZxCtrlPanel::enumUCamList() {
    // Cleared before the early return, so that without the library no earlier device still counts
    // as listed.
    m_usbCount = 0;
    if (!g_lib || !g_lib->DllEnumCamera) return;
    std::fill(m_usbDevices.begin(), m_usbDevices.end(), OrvixcamDeviceV2{});
    // The count is limited to the buffer's size, because the loop below and the later index checks
    // rely on m_usbCount.
    m_usbCount = clampListCount(g_lib->DllEnumCamera(m_usbDevices.data()), VANDRELCAM_MAX);
    for (unsigned i = 0; i < m_usbCount; ++i)
        m_entries.append({recordText(m_usbDevices[i].displayname), CamEntryUsb, int(i)});
}

void ZxCtrlPanel::enumSCamList() {
    ZXSCMOSCAMERA* factory = uvcFactory();
    m_uvcDevices = factory->enumSCMOSDevice();
    for (int i = 0; i < m_uvcDevices.size(); ++i)
        m_entries.append({m_uvcDevices[i].name, CamEntryUvc, i});
    // Exactly one connection however often the list is made.
    disconnect(factory, &ZXSCMOSCAMERA::scmosHotPlug, this, &ZxCtrlPanel::onEventHotPlug);
    connect(factory, &ZXSCMOSCAMERA::scmosHotPlug, this, &ZxCtrlPanel::onEventHotPlug);
}

// False means that the library or its function is absent, and then the earlier records stay as
// they were; a search that finds nothing returns true with a count of 0. The visible list is not
// touched.
bool ZxCtrlPanel::enumNetworkDevices() {
    if (!g_lib || !g_lib->nam_Enum) return false;
    std::fill(m_netDevices.begin(), m_netDevices.end(), OrvixnamDevice{});
    m_netCount =
        clampListCount(g_lib->nam_Enum(m_netDevices.data(), VANDRELNAM_MAX), VANDRELNAM_MAX);
    return true;
}

void ZxCtrlPanel::enumNCamList() {
    if (!enumNetworkDevices() || m_netCount == 0) return;
    if (m_entries.size() == 1 && m_entries[0].type == CamEntryNone) m_entries.clear();
    // Only the first network camera is listed.
    m_netListed = m_netDevices[0];
    dropUsbEntryOf(recordText(m_netListed.id));
    m_entries.append({recordText(m_netListed.name), CamEntryNetwork, 0});
}

// The camera library lists its network engine's cameras among its own, and
// the network library lists them again: the one listed as the network
// camera is shown once, as that.
void ZxCtrlPanel::dropUsbEntryOf(const QString& networkId) {
    for (int i = 0; i < m_entries.size(); ++i) {
        const ZxCtrlCamEntry& entry = m_entries[i];
        if (entry.type == CamEntryUsb && recordText(m_usbDevices[entry.index].id) == networkId) {
            // entry refers into m_entries and is not used after the removal. The other entries
            // stay valid, since their index points into m_usbDevices and not at their place in
            // this list.
            m_entries.remove(i);
            return;
        }
    }
}

void ZxCtrlPanel::showCamList() {
    m_camListPanel->clearCamList();
    for (const ZxCtrlCamEntry& entry : m_entries)
        m_camListPanel->addCam(entry.name, entry.type, entry.index);
}

// Only USB entries are named, so a camera moved to its network entry is left out, as are UVC
// cameras and the placeholder.
QStringList ZxCtrlPanel::cameraNames() const {
    QStringList names;
    for (const ZxCtrlCamEntry& entry : m_entries)
        if (entry.type == CamEntryUsb) names << entry.name;
    return names;
}

// Built from the copies kept at opening and not from the device arrays, which the next listing
// overwrites. Kinds 3 to 6 are all UVC and also carry the name; without a camera the identity is a
// default one.
ZxCamIdentity ZxCtrlPanel::openIdentity() const {
    if (!m_camera) return {};
    switch (m_camera->camType()) {
        case 1:
            return {CamEntryUsb, recordText(m_usbOpened.id), QString()};
        case 2:
            return {CamEntryNetwork, recordText(m_netOpened.id), QString()};
        case 3:
        case 4:
        case 5:
        case 6:
            return {CamEntryUvc, m_uvcOpenedId, m_uvcOpenedName};
        default:
            return {};
    }
}

// Reads the device arrays and not m_entries, because the visible list shows only the first network
// camera and drops its USB twin. An open camera must still be found here when its line is hidden.
QList<ZxCamIdentity> ZxCtrlPanel::listedIdentities() const {
    QList<ZxCamIdentity> listed;
    for (unsigned i = 0; i < m_usbCount; ++i)
        listed.append({CamEntryUsb, recordText(m_usbDevices[i].id), QString()});
    for (const tagZXSCMOSDev& device : m_uvcDevices)
        listed.append({CamEntryUvc, device.id, device.name});
    for (unsigned i = 0; i < m_netCount; ++i)
        listed.append({CamEntryNetwork, recordText(m_netDevices[i].id), QString()});
    return listed;
}

// Also true when there is nothing to compare, that is without a camera or with one handed in whose
// identity is not known. Such a camera is therefore not closed as removed.
bool ZxCtrlPanel::openCameraStillListed() const {
    const ZxCamIdentity open = openIdentity();
    if (!m_identityKnown || open.type == CamEntryNone) return true;
    return isCameraListed(open, listedIdentities());
}

void ZxCtrlPanel::record(const QString& kind, unsigned event, unsigned param) {
    // The application object lives on the GUI thread, so its thread is the one to compare with.
    const bool onGuiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    m_notices.append({kind, event, param, onGuiThread});
}

void ZxCtrlPanel::onEventHotPlug(QString /*text*/) {
    record(QStringLiteral("hotplug"), 0, 0);
    enumCamList(false);
    // The listing above has to come first, since this check compares with the arrays it has just
    // filled. The camera is closed before the error is sent, so receivers find none open.
    if (m_camera && !openCameraStillListed()) {
        closeDevice();
        emit errorOccured(ErrorRemoved);
    }
}

// Event 1 renews the listing whatever camera is open. Other events are passed on only to an open
// network camera, kind 2, and are otherwise just recorded.
void ZxCtrlPanel::notifyEvent(uint event, uint param) {
    record(QStringLiteral("event"), event, param);
    if (event == 1) {
        onEventEnum();
        return;
    }
    // The network camera handles its own library's events.
    if (m_camera && m_camera->camType() == 2) emit m_camera->eventOccurred(event, param);
}

void ZxCtrlPanel::onEventEnum() {
    // The network records are renewed before the check, because a network camera is judged against
    // them. The visible list is made last, after a vanished camera has been closed.
    enumNetworkDevices();
    if (m_camera && m_camera->camType() == 2 && !openCameraStillListed()) {
        closeDevice();
        emit errorOccured(ErrorRemoved);
    }
    enumCamList(false);
}

// ---- open and close -------------------------------------------------------

void ZxCtrlPanel::onCamClicked(ZXCamList line) {
    onCamClicked(ZxCtrlCamEntry{line.name, line.type, line.index});
}

void ZxCtrlPanel::onCamClicked(ZxCtrlCamEntry entry) {
    // One camera at a time: the user closes the live view first.
    if (m_camera) return;
    // The UVC test compares signed numbers, so an index of -1 would pass it without this check.
    const bool inRange = entry.index >= 0;
    if (entry.type == CamEntryUsb && inRange && unsigned(entry.index) < m_usbCount) {
        // Copied because a listing made while the camera is open overwrites m_usbDevices, and
        // openIdentity needs the record as it was at opening.
        m_usbOpened = m_usbDevices[size_t(entry.index)];
        m_camera = std::make_unique<ZxUCamera>(m_usbOpened);
    } else if (entry.type == CamEntryNetwork && inRange && unsigned(entry.index) < m_netCount) {
        m_netListed = m_netOpened = m_netDevices[size_t(entry.index)];
        m_camera = std::make_unique<ZxNCamera>(m_netOpened);
    } else if (entry.type == CamEntryUvc && inRange && entry.index < m_uvcDevices.size()) {
        m_uvcOpenedId = m_uvcDevices[entry.index].id;
        m_uvcOpenedName = m_uvcDevices[entry.index].name;
        m_camera = std::make_unique<ZxSCamera>(tagZXSCMOSDev{m_uvcOpenedId, m_uvcOpenedName});
    }
    // An unknown type or an index beyond the latest listing has made no camera, and the click is
    // ignored.
    if (!m_camera) return;
    m_identityKnown = true;
    openCamera(true);
}

// Takes ownership and first closes a camera that is still open; a null pointer therefore only
// closes. The device itself is not opened here, since openCamera(false) skips openDevice.
void ZxCtrlPanel::openCamera(std::unique_ptr<ZxCamera> camera) {
    if (m_camera) closeDevice();
    if (!camera) return;
    m_camera = std::move(camera);
    // What names it in later listings, as a click would have kept it; a
    // camera of another kind handed in has no listing to vanish from.
    auto* usb = qobject_cast<ZxUCamera*>(m_camera.get());
    m_identityKnown = usb != nullptr;
    if (usb) m_usbOpened = usb->deviceRecord();
    openCamera(false);
}

void ZxCtrlPanel::openCamera(bool openTheDevice) {
    if (!m_camera) return;
    m_infoTimer = new QTimer(this);
    m_infoTimer->setInterval(kInfoIntervalMs);
    connect(m_infoTimer, SIGNAL(timeout()), this, SLOT(onShowVideoInfo()));
    ZxVideoView* view = g_mw ? g_mw->createVideoView() : nullptr;
    // The view is tested first, so without one the device is not opened at all. On failure
    // closeDevice also removes the timer made above and frees the camera, and only then is the
    // error sent.
    if (!view || (openTheDevice && m_camera->openDevice() != 0)) {
        delete view;  // never added as a tab: no orphan left behind
        closeDevice();
        emit errorOccured(ErrorOpen);
        return;
    }
    g_mw->addViewTab(view, m_camera->displayName(), m_camera->width(), m_camera->height(),
                     g_mw->curCalibrationResolution(), true);
    g_mw->resetAdvStatus(true);
    g_mw->enableAutoCap(true);
    reConfigPanels();
    onAuxRectChanged();
    // The rectangles go directly from this view to this camera. Qt drops both connections when
    // either object is destroyed, so closeDevice need not undo them.
    connect(view, SIGNAL(auxRectChanged(QRect, eAuxRectType)), m_camera.get(),
            SLOT(onAuxRectChanged(QRect, eAuxRectType)));
    connect(view, SIGNAL(auxRectChangedFini(QRect, eAuxRectType)), m_camera.get(),
            SLOT(onAuxRectChangedFini(QRect, eAuxRectType)));
    // A folded histogram panel gets no callback here; onHistPanelHideStatusChanged installs or
    // removes it later as the panel's state changes.
    if (!m_histPanel->isCollapse()) installHistCallback(true);
    m_infoTimer->start(kInfoIntervalMs);
}

// Can be called without a camera or after a failed opening, as each part tests for what it undoes.
// The panels' state is saved first, before they are disabled at the end.
void ZxCtrlPanel::closeDevice() {
    savePanelsStatus();
    m_capturePanel->triggerDone();
    if (g_mw) {
        g_mw->resetAdvStatus(false);
        g_mw->enableAutoCap(false);
    }
    if (m_infoTimer) {
        m_infoTimer->stop();
        delete m_infoTimer;
        m_infoTimer = nullptr;
    }
    if (m_camera) {
        m_camera->closeDevice();
        // Must run while m_camera is still set, because the wiring is undone by looking up the
        // objects that play the roles at this moment.
        disConnectSignals();
        // Inside the camera's own signal (an error event) the camera still
        // runs the code that emitted it: it goes once that has returned.
        if (sender() == m_camera.get())
            m_camera.release()->deleteLater();
        else
            m_camera.reset();
    }
    m_autoCapFailures = 0;
    m_autoCapDropped = 0;
    enablePanels(false);
}

bool ZxCtrlPanel::infoTimerRunning() const {
    return m_infoTimer && m_infoTimer->isActive();
}

// Closing the live tab closes the camera with it, while closing a processing tab leaves the camera
// alone and sets the window's status by whether one is open.
void ZxCtrlPanel::closeView(eViewType type) {
    if (type == ViewVideo) {
        closeDevice();
        m_capturePanel->clearComBox();
    } else if (type == ViewProcess && g_mw) {
        g_mw->resetAdvStatus(m_camera != nullptr);
    }
}

void ZxCtrlPanel::onShowVideoInfo() {
    // The timer keeps running while another kind of view is current; its ticks then send nothing.
    if (!m_camera || !g_mw || !g_mw->curView() || g_mw->curView()->type() != ViewVideo) return;
    emit notifyFpsInfo(m_camera->fpsInfo());
    emit notifyTempInfo(m_camera->tempInfo(true));
    emit notifyRecordInfo(m_camera->recordInfo());
    emit notifyAutoCapInfo(autoCapText());
    emit notifyProfileInfo();
}

// ---- histogram ------------------------------------------------------------

void ZxCtrlPanel::histogramCallback(const float* a, const float* b, const float* c, const float* d,
                                    void* context) {
    // The library takes a plain function, so the panel travels as the context that
    // installHistCallback passed.
    if (context) static_cast<ZxCtrlPanel*>(context)->histogramCb(a, b, c, d);
}

void ZxCtrlPanel::histogramCb(const float* a, const float* b, const float* c, const float* d) {
    // Copied here, on the library's thread, into a value of this call alone;
    // the GUI thread takes it under the mutex when the queued call comes.
    QVector<float> rows(4 * kHistogramValues, 0.0f);
    // The rows are stored in the order d, c, b, a, each starting at row * 256, so c fills 256 to
    // 511. A null row keeps its zeros and the size stays right for showHistogram.
    const float* reversed[4] = {d, c, b, a};
    for (int row = 0; row < 4; ++row)
        if (reversed[row])
            std::copy(reversed[row], reversed[row] + kHistogramValues,
                      rows.begin() + row * kHistogramValues);
    {
        std::lock_guard<std::mutex> lock(m_pendingHistogramMutex);
        // Newer rows replace any that the GUI thread has not taken yet, so a slow GUI skips
        // histograms and does not pile them up. Moving the vector keeps the lock short.
        m_pendingHistogram = std::move(rows);
    }
    emit histogramMeasured();
}

void ZxCtrlPanel::onHistogramReady() {
    QVector<float> rows;
    {
        std::lock_guard<std::mutex> lock(m_pendingHistogramMutex);
        // The swap leaves the pending vector empty, which tells the next queued call that its rows
        // have already been taken. Drawing happens after the lock is released, so the library's
        // thread does not wait for it.
        rows.swap(m_pendingHistogram);
    }
    if (rows.isEmpty()) return;  // an earlier call showed it already
    m_lastHistogram = std::move(rows);
    ++m_histogramsShown;
    showHistogram(*m_histPanel, m_lastHistogram);
}

bool ZxCtrlPanel::histogramWanted() const {
    return m_histPanel->wantsHistogram();
}

void ZxCtrlPanel::installHistCallback(bool on) {
    if (!m_camera) return;
    m_camera->setHistogramCallback(on);
    // Switching off passes null for both the function and the context, so the camera is not given
    // a pointer to this panel.
    m_camera->installHistCb(on ? &ZxCtrlPanel::histogramCallback : nullptr, on ? this : nullptr);
}

void ZxCtrlPanel::onHistPanelHideStatusChanged(int code) {
    if (code != 9 || !m_camera) return;
    installHistCallback(histogramWanted());
}

void ZxCtrlPanel::onLevelChanged(ushort* low, ushort* high) {
    m_histPanel->setLevel(low, high);
}

// ---- small operations -----------------------------------------------------

void ZxCtrlPanel::getTriggerTimeString(QString& shortest, QString& longest) const {
    if (!m_camera) return;
    // Adds to the text it is given, so the caller starts with empty strings; a time of 0 or less
    // adds nothing. Parts that are zero are left out: 90500000 microseconds give 1m30s500ms.
    const auto append = [](QString& text, long long microseconds) {
        if (microseconds <= 0) return;
        unsigned h = 0, m = 0, s = 0, ms = 0, us = 0;
        formatTime(static_cast<unsigned long long>(microseconds), h, m, s, ms, us);
        const std::pair<unsigned, QString> parts[] = {{h, QStringLiteral("h")},
                                                      {m, QStringLiteral("m")},
                                                      {s, QStringLiteral("s")},
                                                      {ms, QStringLiteral("ms")},
                                                      {us, g_ml->value("ids_us")}};
        for (const auto& part : parts)
            if (part.first) text += QString::number(part.first) + part.second;
    };
    append(shortest, m_camera->curParams.triggerTime.minimum);
    append(longest, m_camera->curParams.triggerTime.maximum);
}

void ZxCtrlPanel::resetTriggerCounter() {
    if (m_camera) m_camera->resetCounter();
}

void ZxCtrlPanel::setIOControlParams(const IOParam& params) {
    if (m_camera) m_camera->setIOControlParams(params);
}

// After the dock bar's popup held a panel: every panel back at the top of
// the column in its order, the shown ones visible again.
void ZxCtrlPanel::reLayoutPanels() {
    // Walking backwards and inserting at 0 leaves the first panel on top. The stretch from
    // makeScrollArea ends up below them all.
    for (int i = int(m_allPanels.size()) - 1; i >= 0; --i)
        m_content->insertWidget(0, m_allPanels[i]);
    for (int i = int(m_shownPanels.size()) - 1; i >= 0; --i) m_shownPanels[i]->setVisible(true);
}

// Needs an open camera, which is not tested here. Both boxes get the same sizes in the same order,
// so an index means the same size in either, and curPreviewResChanged relies on this when it sets
// the snap box from the preview index.
void ZxCtrlPanel::fillResolutionBoxes() {
    m_capturePanel->clearComBox();
    for (const QSize& size : m_camera->resolutions()) {
        const QString text = QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
        m_capturePanel->appendSnapRes(text);
        m_capturePanel->appendPreviewRes(text);
    }
}

long long ZxCtrlPanel::exposureLimit() const {
    if (!m_camera) return 0;
    const CameraParam& p = m_camera->curParams;
    // With a trigger time the limit is 5000000, five seconds when counted in microseconds,
    // whatever maximum the camera gives. onValueExpTimeEdit and formatExpTime both use it, so
    // typed and rounded times share one upper bound.
    return p.triggerTime.enabled ? 5000000LL : p.expTime.maximum;
}

// Rounds to the nearest multiple of m_expTimeStep by adding half a step and cutting off the
// remainder: with a step of 10000, 34000 becomes 30000 and 36000 becomes 40000. UVC cameras, kinds
// 3 to 6, keep their time unchanged.
long long ZxCtrlPanel::formatExpTime(const long long& microseconds) const {
    const int kind = m_camera ? m_camera->camType() : 0;
    if (kind >= 3 && kind <= 6) return microseconds;
    // A step of 0 counts as 1, which avoids a division by zero in the remainder below.
    const long long step = std::max<long long>(1, m_expTimeStep);
    long long r = static_cast<long long>(double(microseconds) + double(step) * 0.5);
    r -= r % step;
    if (m_camera) {
        // Rounding can leave the camera's range by part of a step, and one step back corrects
        // that: with a step of 10000 and a minimum of 12000, 13000 rounds to 10000 and is raised
        // to 20000.
        if (r < m_camera->curParams.expTime.minimum) r += step;
        if (r > exposureLimit()) r -= step;
    }
    return r;
}

ZxView* ZxCtrlPanel::liveViewIfCurrent() const {
    ZxView* view = g_mw ? g_mw->curView() : nullptr;
    return view && view->type() == ViewVideo ? view : nullptr;
}

void ZxCtrlPanel::onTrigger(eTriggerType action) {
    if (!m_camera || !m_triggerPanel) return;
    // A copy, so the limits stay the same throughout, even if a call below changes the camera's
    // parameters.
    const CameraParam p = m_camera->curParams;
    if (!p.triggerTime.enabled || p.triggerTime.value == 0) return;
    const long long t = p.triggerTime.value;
    ZxCapturePanel& capture = *m_capturePanel;
    // A stop is let through whatever the time, so that a run can still be ended. For a start,
    // triggerDone tells the panel that the run is over before it began.
    if (action != TriggerStop && (t < p.triggerTime.minimum || t > p.triggerTime.maximum)) {
        emit warnOccured(WarningTimeRange);
        capture.triggerDone();
        return;
    }
    // A run locks the controls that would change it but its own button; a
    // stop gives them back.
    static constexpr int kRunButton[] = {-1, ZxTriggerPanel::UiSingle, ZxTriggerPanel::UiSequence,
                                         ZxTriggerPanel::UiLoop};
    // The range check also guards the index into kRunButton, whose order must follow the trigger
    // types; the -1 stands at the place of the stop and is not read.
    if (action >= TriggerStop && action <= TriggerLoop) {
        const bool stopping = action == TriggerStop;
        capture.enableUI(ZxCapturePanel::UiRecord, stopping);
        capture.enableUI(ZxCapturePanel::UiPreviewRes, stopping);
        capture.enableUI(ZxTriggerPanel::UiGain, stopping && p.expGain.enabled);
        capture.enableTriggerPanel(stopping, p);
        // Has to follow enableTriggerPanel, which would otherwise lock the button that belongs to
        // the run.
        if (!stopping) capture.enableUI(kRunButton[action], true);
    }
    emit eventTrigger(action);
}

// Acts on the measurements of the live view and does nothing while another kind of view is
// current. The button's state is ignored, so each click calls hFlip once.
void ZxCtrlPanel::onHFlipClicked(bool) {
    ZxView* view = liveViewIfCurrent();
    if (view && view->getMManager()) view->getMManager()->hFlip();
}

void ZxCtrlPanel::onVFlipClicked(bool) {
    ZxView* view = liveViewIfCurrent();
    if (view && view->getMManager()) view->getMManager()->vFlip();
}
