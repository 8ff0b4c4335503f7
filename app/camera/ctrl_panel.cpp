#include "camera/ctrl_panel.h"

#include <QApplication>
#include <QListWidget>
#include <QThread>
#include <QVBoxLayout>
#include <vector>

#include "camera/camera.h"
#include "camera/lib_loader.h"
#include "shell/build_constants.h"
#include "shell/map_loader.h"

ZxCtrlPanel::ZxCtrlPanel(QWidget* parent) : QWidget(parent), m_cameraList(new QListWidget) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_cameraList);
    connect(this, &ZxCtrlPanel::eventHotPlug, this, &ZxCtrlPanel::onEventHotPlug);
    listCameras();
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

void ZxCtrlPanel::enablePanels(bool /*on*/) {}
void ZxCtrlPanel::reLayoutPanels() {}
void ZxCtrlPanel::setIOControlParams(const IOParam& /*params*/) {}
void ZxCtrlPanel::onQuickSaveImage() {}
void ZxCtrlPanel::onProcess(eAdvMode /*mode*/) {}
void ZxCtrlPanel::closeView(eViewType /*type*/) {}
