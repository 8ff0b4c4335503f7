/*
 * Puts two check boxes into a foldable panel, relays their clicks as signals and lets the owner
 * set or disable each box.
 */
#include "panels/flip_panel.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include "common/build_constants.h"
#include "common/map_loader.h"

ZxFlipPanel::ZxFlipPanel(QWidget* parent) : ZxPanel() {
    m_keptParent = parent;
    // Called from this constructor's body, where virtual calls already reach this class's
    // overrides; made from the base constructor they would not.
    initPanel();
}

void ZxFlipPanel::initNavBar() {
    makeNavBar(QStringLiteral(":/images/flip.png"), g_ml->value("ids_flip"));
}

void ZxFlipPanel::initGroupBox() {
    m_hFlip = new QCheckBox(g_ml->value("ids_horz"));
    m_vFlip = new QCheckBox(g_ml->value("ids_vert"));
    // clicked fires on a user's click but not on setChecked(), which keeps the setters silent;
    // toggled would report them too.
    connect(m_hFlip, &QCheckBox::clicked, this, &ZxFlipPanel::clickedHFlip);
    connect(m_vFlip, &QCheckBox::clicked, this, &ZxFlipPanel::clickedVFlip);
    auto* box = new QVBoxLayout;
    box->addWidget(m_hFlip);
    box->addWidget(m_vFlip);
    setGroupBoxLayout(box);
}

void ZxFlipPanel::setHFlipChecked(bool checked) {
    m_hFlip->setChecked(checked);
}
void ZxFlipPanel::setVFlipChecked(bool checked) {
    m_vFlip->setChecked(checked);
}
void ZxFlipPanel::enabledHFlip(bool enable) {
    m_hFlip->setEnabled(enable);
}
void ZxFlipPanel::enabledVFlip(bool enable) {
    m_vFlip->setEnabled(enable);
}
