/*
 * Keeps the entries in m_camList in step with their labels in the box layout. addCam gives a label
 * the index of its entry; a click sends that index to onCamClicked, which looks the entry up and
 * emits it. The indexes stay valid because addCam appends at the end and clearCamList drops labels
 * and entries together.
 */
#include "panels/cam_list_panel.h"

#include <QFrame>
#include <QVBoxLayout>

#include "common/build_constants.h"
#include "common/map_loader.h"
#include "panels/cam_list_label.h"

namespace {

// Empties a layout, deleting its widgets and, depth first, nested layouts.
void removeAll(QLayout* layout) {
    // takeAt removes the item and moves the rest up, so index 0 is taken until null comes back.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QLayout* nested = item->layout()) {
            removeAll(nested);
        } else if (QWidget* widget = item->widget()) {
            delete widget;
        }
        // An item does not delete its widget, hence the separate delete above; a nested layout is
        // itself the item and goes here.
        delete item;
    }
}

}  // namespace

ZxCamListPanel::ZxCamListPanel(QWidget* parent) : ZxPanel() {
    // Lets camClicked carry an entry through a queued connection.
    qRegisterMetaType<ZXCamList>("ZXCamList");
    m_keptParent = parent;
    initPanel();
}

void ZxCamListPanel::initNavBar() {
    makeNavBar(QStringLiteral(":/images/camera.png"), g_ml->value("ids_cameralist"));
}

void ZxCamListPanel::initGroupBox() {
    m_boxLayout = new QVBoxLayout;
    addSeparator();
    setGroupBoxLayout(m_boxLayout);
}

void ZxCamListPanel::addSeparator() {
    auto* line = new QFrame;
    line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    m_boxLayout->addWidget(line);
}

void ZxCamListPanel::addCam(const QString& name, int type, int index) {
    for (const ZXCamList& listed : m_camList) {
        // The first index is kept on a repeat; the same name under another type gets its own line.
        if (listed.type == type && listed.name == name) return;
    }
    m_camList.append(ZXCamList{type, name, index});
    // The entry is already appended, so the third one gets position 2.
    auto* label = new ZxLabel(name, type, m_camList.size() - 1);
    m_boxLayout->addWidget(label);
    addSeparator();
    connect(label, &ZxLabel::onCamClicked, this, &ZxCamListPanel::onCamClicked);
}

void ZxCamListPanel::clearCamList() {
    removeAll(m_boxLayout);
    addSeparator();
    m_camList.clear();
}

void ZxCamListPanel::onCamClicked(int position) {
    if (position < 0 || position >= m_camList.size()) return;
    emit camClicked(m_camList.at(position));
}
