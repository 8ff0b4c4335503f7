/*
 * Builds the dark-field controls and forwards their signals without acting on them. A click on the
 * capture button and a toggle of the check box go straight out as the panel's own signals; whoever
 * receives them reads the frame count with getCurrentNums() and pushes progress, button text and
 * enabled states back through the setters.
 */
#include "panels/dark_field_panel.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "common/build_constants.h"
#include "common/map_loader.h"

namespace {

constexpr int kFramesMin = 1;
constexpr int kFramesMax = 99;
constexpr int kFramesStart = 10;

}  // namespace

ZxDfcPanel::ZxDfcPanel(QWidget* parent) : ZxPanel() {
    m_keptParent = parent;
    initPanel();
}

void ZxDfcPanel::initNavBar() {
    makeNavBar(QStringLiteral(":/images/dfc.png"), g_ml->value("ids_dfc"));
}

void ZxDfcPanel::initGroupBox() {
    m_enable = new QCheckBox(g_ml->value("ids_en"));
    // Stays disabled until setCheckBoxEnabled(true) is called; enableDfc() does not touch it.
    m_enable->setEnabled(false);
    m_progress = new QLabel;
    m_capture = new QPushButton(g_ml->value("ids_capture"));
    m_frames = new QSpinBox;
    m_frames->setRange(kFramesMin, kFramesMax);
    m_frames->setValue(kFramesStart);
    connect(m_capture, &QPushButton::clicked, this, &ZxDfcPanel::clickedDfcCapture);
    connect(m_enable, &QCheckBox::toggled, this, &ZxDfcPanel::dfcStatusChanged);

    auto* frames = new QHBoxLayout;
    frames->addWidget(new QLabel(g_ml->value("ids_qu")));
    frames->addWidget(m_frames);
    auto* grid = new QGridLayout;
    grid->addWidget(m_enable, 0, 0, 1, 7, Qt::AlignLeft);
    grid->addWidget(m_progress, 0, 7, Qt::AlignRight);
    grid->addWidget(m_capture, 1, 0, 1, 4, Qt::AlignLeft);
    grid->addLayout(frames, 1, 5, 1, 4, Qt::AlignRight);
    auto* tip = new QLabel(g_ml->value("IDD_CAMERADFC.tip"));
    tip->setWordWrap(true);
    auto* box = new QVBoxLayout;
    box->addLayout(grid);
    box->addWidget(tip);
    setGroupBoxLayout(box);
}

int ZxDfcPanel::getCurrentNums() const {
    return m_frames->value();
}

void ZxDfcPanel::setProgressInfo(const QString& text) {
    m_progress->setText(text);
}

// Only the caption changes: a click emits clickedDfcCapture() whatever the text says, so the
// receiver must track what the click means.
void ZxDfcPanel::setBtnText(const QString& text) {
    m_capture->setText(text);
}

void ZxDfcPanel::setCheckBoxEnabled(bool enable) {
    m_enable->setEnabled(enable);
}

// Works on a disabled box too. Setting the state it already has emits nothing.
void ZxDfcPanel::setCheckBoxChecked(bool checked) {
    m_enable->setChecked(checked);
}

void ZxDfcPanel::enableDfc(bool enable) {
    m_capture->setEnabled(enable);
    m_frames->setEnabled(enable);
}
