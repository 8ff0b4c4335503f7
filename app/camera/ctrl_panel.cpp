#include "camera/ctrl_panel.h"

#include <QApplication>
#include <QListWidget>
#include <QThread>
#include <QVBoxLayout>
#include <vector>

#include "camera/camera.h"
#include "camera/lib_loader.h"
#include "shell/build_constants.h"
#include "shell/main_window.h"
#include "shell/map_loader.h"
#include "shell/video_view.h"

ZxCtrlPanel::ZxCtrlPanel(QWidget* parent) : QWidget(parent), m_cameraList(new QListWidget) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_cameraList);
    connect(this, &ZxCtrlPanel::eventHotPlug, this, &ZxCtrlPanel::onEventHotPlug);
    listCameras();
}

ZxCtrlPanel::~ZxCtrlPanel() = default;

void ZxCtrlPanel::openCamera(std::unique_ptr<ZxCamera> camera) {
    closeCamera();
    if (!camera) return;
    m_camera = std::move(camera);
    if (!g_mw) return;
    ZxVideoView* view = g_mw->createVideoView();
    g_mw->addViewTab(view, m_camera->name(), m_camera->width(), m_camera->height(),
                     g_mw->getCurCalibration().resolution, true);
    g_mw->enableAutoCap(true);
    g_mw->resetAdvStatus(true);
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
    if (g_lib && g_lib->enumCamera) {
        std::vector<OrvixcamDeviceV2> devices(VANDRELCAM_MAX);
        const unsigned count = qMin<unsigned>(g_lib->enumCamera.fn(devices.data()), VANDRELCAM_MAX);
        for (unsigned i = 0; i < count; ++i)
            m_cameraNames << QString::fromUtf8(devices[i].displayname);
    }
    m_cameraList->clear();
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
void ZxCtrlPanel::reLayoutPanels() {}
void ZxCtrlPanel::setIOControlParams(const IOParam& /*params*/) {}
void ZxCtrlPanel::onQuickSaveImage() {}
void ZxCtrlPanel::onProcess(eAdvMode /*mode*/) {}
void ZxCtrlPanel::closeView(eViewType type) {
    if (type == ViewVideo) {
        closeCamera();
    } else if (type == ViewProcess && g_mw) {
        g_mw->resetAdvStatus(m_camera != nullptr);
    }
}
