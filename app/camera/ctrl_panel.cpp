/*
 * Keeps the camera list, at most one owned camera and a column of parameter panels, and tells the
 * main window when a camera opens or closes. The constructor builds the widgets, connects the
 * hot-plug signal and then makes the first listing; each later notice lists again and compares the
 * counts. openCamera goes through closeCamera first, so the old camera is gone before the new one
 * is held. The library and main window pointers may both be null, and the steps that need them are
 * then skipped.
 */
#include "camera/ctrl_panel.h"

#include <QApplication>
#include <QListWidget>
#include <QThread>
#include <QVBoxLayout>
#include <vector>

#include "camera/camera.h"
#include "camera/lib_loader.h"
#include "panels/n_capture_panel.h"
#include "panels/hist_panel.h"
#include "panels/panel.h"
#include "shell/build_constants.h"
#include "shell/main_window.h"
#include "shell/map_loader.h"
#include "shell/video_view.h"

// The layout is built on this widget, so every widget added to it becomes a child that Qt deletes
// with the panel. The order of adding matters: the list takes slot 0, the panels follow from slot
// 1 and the stretch comes last, which reLayoutPanels counts on.
ZxCtrlPanel::ZxCtrlPanel(QWidget* parent)
    : QWidget(parent), m_cameraList(new QListWidget), m_layout(new QVBoxLayout(this)) {
    m_layout->setContentsMargins(2, 2, 2, 2);
    m_layout->addWidget(m_cameraList);
    makePanels();
    m_layout->addStretch();
    // The default connection type compares threads at each emit, so a notice from another thread
    // is queued to this object's thread before the list widget is touched.
    connect(this, &ZxCtrlPanel::eventHotPlug, this, &ZxCtrlPanel::onEventHotPlug);
    listCameras();
}

void ZxCtrlPanel::makePanels() {
    m_capturePanel = new ZxNCapturePanel;
    m_histPanel = new ZxHistPanel;
    connect(m_histPanel, &ZxHistPanel::histPanelHideStatusChanged, this,
            &ZxCtrlPanel::onHistPanelHideStatusChanged);
    m_panels = {m_capturePanel,
                new ZxPanel(g_ml->value("ids_expti"), QStringLiteral(":/images/expo.svg")),
                new ZxPanel(g_ml->value("ids_whitebalance"), QStringLiteral(":/images/wb.svg")),
                m_histPanel};
    for (ZxPanel* panel : m_panels) m_layout->addWidget(panel);
}

// Defined here because destroying the unique_ptr needs the complete ZxCamera, which the header
// only declares.
ZxCtrlPanel::~ZxCtrlPanel() = default;

void ZxCtrlPanel::openCamera(std::unique_ptr<ZxCamera> camera) {
    closeCamera();
    // A null camera still closes the one that was open.
    if (!camera) return;
    m_camera = std::move(camera);
    if (!g_mw) return;
    // The connection ends with the camera object, so closeCamera needs no disconnect.
    connect(m_camera.get(), &ZxCamera::multiTriggerd, g_mw, &MainWindow::onMultiTrigger);
    ZxVideoView* view = g_mw->createVideoView();
    g_mw->addViewTab(view, m_camera->name(), m_camera->width(), m_camera->height(),
                     g_mw->getCurCalibration().resolution, true);
    g_mw->enableAutoCap(true);
    g_mw->resetAdvStatus(true);
    reConfigPanels();
}

void ZxCtrlPanel::closeCamera() {
    if (!m_camera) return;
    m_camera.reset();
    if (!g_mw) return;
    g_mw->enableAutoCap(false);
    g_mw->resetAdvStatus(false);
}

void ZxCtrlPanel::listCameras() {
    m_cameraNames.clear();
    if (g_lib) {
        // The call takes no length, so the array has room for the library's maximum, and the count
        // is capped to it before it is used as an index.
        std::vector<OrvixcamDeviceV2> devices(VANDRELCAM_MAX);
        const unsigned count = qMin<unsigned>(g_lib->DllEnumCamera(devices.data()), VANDRELCAM_MAX);
        for (unsigned i = 0; i < count; ++i)
            m_cameraNames << QString::fromUtf8(devices[i].displayname);
    }
    m_cameraList->clear();
    // The placeholder is a row of the widget alone; m_cameraNames stays empty, so counts taken
    // from it are true.
    if (m_cameraNames.isEmpty())
        m_cameraList->addItem(g_ml->value("ids_nodevice"));
    else
        m_cameraList->addItems(m_cameraNames);
}

void ZxCtrlPanel::record(const QString& kind, unsigned event, unsigned param) {
    const bool onGuiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    m_notices.append({kind, event, param, onGuiThread});
}

void ZxCtrlPanel::onEventHotPlug(QString /*text*/) {
    record(QStringLiteral("hotplug"), 0, 0);
    // Taken before listCameras, which clears the names. Going from 2 names to 1 with a camera open
    // reports ErrorRemoved; going from 1 to 2 reports nothing.
    const int before = m_cameraNames.size();
    listCameras();
    if (m_camera && m_cameraNames.size() < before) emit errorOccured(ErrorRemoved);
}

void ZxCtrlPanel::notifyEvent(uint event, uint param) {
    record(QStringLiteral("event"), event, param);
    // Event 1: the network camera list changed; no network camera is listed
    // or open yet, so there is nothing to forward.
}

void ZxCtrlPanel::getTriggerTimeString(QString& shortest, QString& longest) const {
    shortest.clear();
    longest.clear();
}

void ZxCtrlPanel::resetTriggerCounter() {
    if (m_camera) m_camera->resetCounter();
}

void ZxCtrlPanel::enablePanels(bool on) {
    m_panelsEnabled = on;
}
void ZxCtrlPanel::reLayoutPanels() {
    // After the camera list, before the closing stretch.
    for (int i = 0; i < m_panels.size(); ++i) {
        // Inserting a widget that is already in the layout takes it out of its old slot first, so
        // no panel appears twice; four panels fill slots 1 to 4.
        m_layout->insertWidget(1 + i, m_panels[i]);
        m_panels[i]->show();
    }
}

void ZxCtrlPanel::reConfigPanels() {
    if (g_mw) g_mw->reLayoutActions();
}

void ZxCtrlPanel::setIOControlParams(const IOParam& params) {
    if (m_camera) m_camera->setIOControlParams(params);
}

void ZxCtrlPanel::onHistPanelHideStatusChanged(int code) {
    if (code != 9 || !m_camera) return;
    m_camera->setHistogramCallback(m_histPanel->wantsHistogram());
}
void ZxCtrlPanel::onQuickSaveImage() {}
void ZxCtrlPanel::onProcess(eAdvMode /*mode*/) {}
void ZxCtrlPanel::closeView(eViewType type) {
    if (type == ViewVideo) {
        closeCamera();
    } else if (type == ViewProcess && g_mw) {
        // The status falls back to whether a camera is still open, the same value openCamera and
        // closeCamera set.
        g_mw->resetAdvStatus(m_camera != nullptr);
    }
}
