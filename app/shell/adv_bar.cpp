/*
 * Holds two toolbar actions that work as toggles. A click flips the mode's flag, locks or frees
 * the other action and emits process with the same value for start and stop, so the signal alone
 * does not say which is meant. The flag changes before the signal goes out, so a slot that reads
 * stitching() or depthOfField() sees the new state.
 */
#include "shell/adv_bar.h"

#include <QAction>
#include <QIcon>

#include "common/build_constants.h"
#include "common/map_loader.h"

ZxAdvBar::ZxAdvBar(QWidget* parent)
    : QToolBar(parent),
      m_stitchAct(
          new QAction(QIcon(QStringLiteral(":/images/evf.svg")), g_ml->value("ids_stitch"), this)),
      m_edfAct(
          new QAction(QIcon(QStringLiteral(":/images/edf.svg")), g_ml->value("ids_edf"), this)) {
    setStyleSheet(QStringLiteral(";"));
    setIconSize(QSize(TOOLBARSIZE, TOOLBARSIZE));
    setAllowedAreas(Qt::TopToolBarArea);
    setFloatable(false);
    m_stitchAct->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    m_edfAct->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    connect(m_stitchAct, &QAction::triggered, this, &ZxAdvBar::onEVFActionClicked);
    connect(m_edfAct, &QAction::triggered, this, &ZxAdvBar::onEDFActionClicked);
    addAction(m_stitchAct);
    addAction(m_edfAct);
    // A disabled QAction ignores its shortcut too, so Ctrl+T and Ctrl+F do nothing until
    // enableAdv(true).
    enableAdv(false);
}

void ZxAdvBar::onEVFActionClicked() {
    m_stitchOn = !m_stitchOn;
    m_edfAct->setEnabled(!m_stitchOn);
    emit process(AdvStitch);
}

void ZxAdvBar::onEDFActionClicked() {
    m_edfOn = !m_edfOn;
    m_stitchAct->setEnabled(!m_edfOn);
    emit process(AdvEdf);
}

void ZxAdvBar::enableAdv(bool on) {
    m_stitchAct->setEnabled(on);
    m_edfAct->setEnabled(on);
}

// Sends the same toggle signal a second click would; the enabled state of the actions is left to
// enableAdv.
void ZxAdvBar::reset() {
    if (m_stitchOn) {
        m_stitchOn = false;
        emit process(AdvStitch);
    } else if (m_edfOn) {
        m_edfOn = false;
        emit process(AdvEdf);
    }
}
