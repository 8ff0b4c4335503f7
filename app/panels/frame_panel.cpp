/*
 * Shows the frame speed as a slider with a low and a high caption and an explanatory text below.
 * Slider changes leave through valueFrameSpeedChanged, while values from outside enter through the
 * shared setSliderValue() helper.
 */
#include "panels/frame_panel.h"

#include <QGridLayout>
#include <QLabel>
#include <QSlider>

#include "common/build_constants.h"
#include "common/map_loader.h"
#include "panels/color_panel.h"

namespace {

constexpr int kHighestLevel = 3;
constexpr int kGridColumns = 8;

}  // namespace

ZxFramePanel::ZxFramePanel(QWidget* parent) : ZxPanel() {
    m_keptParent = parent;
    initPanel();
}

void ZxFramePanel::initNavBar() {
    makeNavBar(QStringLiteral(":/images/speed.png"), g_ml->value("ids_framerate"));
}

void ZxFramePanel::initGroupBox() {
    m_slider = new QSlider(Qt::Horizontal);
    // Levels run from 0 to 3. The range is set before the connection below, so this setup reports
    // nothing.
    m_slider->setRange(0, kHighestLevel);
    m_slider->setTickInterval(1);
    m_slider->setTickPosition(QSlider::TicksAbove);
    // valueChanged fires for user moves and setValue() alike, but not when the value stays the
    // same.
    connect(m_slider, &QSlider::valueChanged, this, &ZxFramePanel::valueFrameSpeedChanged);
    auto* comment = new QLabel(g_ml->value("IDD_CAMERASPEED.com"));
    comment->setWordWrap(true);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(g_ml->value("IDD_CAMERASPEED.low")), 0, 0, Qt::AlignLeft);
    grid->addWidget(new QLabel(g_ml->value("IDD_CAMERASPEED.high")), 0, kGridColumns - 1,
                    Qt::AlignRight);
    grid->addWidget(m_slider, 1, 0, 1, kGridColumns);
    // The text takes grid rows 2 to 5 so that it has room to wrap.
    grid->addWidget(comment, 2, 0, 4, kGridColumns);
    setGroupBoxLayout(grid);
}

void ZxFramePanel::setFrameSpeedValue(unsigned value, unsigned min, unsigned max) {
    setSliderValue(*m_slider, value, min, max);
}

int ZxFramePanel::getFrameSpeedSliderPos() const {
    return m_slider->value();
}
