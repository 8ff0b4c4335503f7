/*
 * Joins the histogram widget, a channel chooser and two level buttons, and passes data between
 * them and the owner. Histograms, levels and the channel come in through setters that forward to
 * the widget; level drags, chooser changes and button clicks go out as signals. Picking an entry
 * in the chooser does not switch the widget by itself: that waits for a call to
 * setHistogramChannel().
 */
#include "panels/hist_panel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QPushButton>

#include "common/build_constants.h"
#include "common/map_loader.h"
#include "panels/hist_widget.h"

namespace {

constexpr int kHistPanelCode = 9;
constexpr int kWidgetHeight = 120;
constexpr int kColourMode = 0;
constexpr int kMonoMode = 1;

// The order matches ZxHistWidget's channels 0 to 3, so a chooser index is also a channel number.
const char* const kColourChannelTexts[] = {"ids_red", "ids_green", "ids_blue", "ids_rgb"};

}  // namespace

ZxHistPanel::ZxHistPanel(QWidget* parent) : ZxPanel() {
    m_keptParent = parent;
    initPanel();
}

void ZxHistPanel::initNavBar() {
    makeNavBar(QStringLiteral(":/images/histogram.png"), g_ml->value("ids_histogram"));
}

void ZxHistPanel::initGroupBox() {
    m_widget = new ZxHistWidget;
    m_widget->setFixedHeight(DpiScale(kWidgetHeight));
    connect(m_widget, &ZxHistWidget::levelChanged, this, &ZxHistPanel::levelChanged);

    m_channels = new QComboBox;
    // Filled before the connection below, so the first fill sends no currentIndexChanged. The
    // widget must already exist, because filling also sets its channel.
    fillColourChannels();
    connect(m_channels, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ZxHistPanel::currentIndexChanged);

    m_defaults = new QPushButton(g_ml->value("ids_defaults"));
    connect(m_defaults, &QPushButton::clicked, this, &ZxHistPanel::clickedHisDft);
    m_auto = new QPushButton(g_ml->value("ids_auto"));
    connect(m_auto, &QPushButton::clicked, this, &ZxHistPanel::clickedHisAuto);

    auto* grid = new QGridLayout;
    grid->addWidget(m_widget, 0, 0, 7, 8);
    grid->addWidget(m_channels, 7, 0, 1, 2);
    grid->addWidget(m_defaults, 7, 2, 1, 3);
    grid->addWidget(m_auto, 7, 5, 1, 3);
    setGroupBoxLayout(grid);
}

void ZxHistPanel::fillColourChannels() {
    for (const char* id : kColourChannelTexts) m_channels->addItem(g_ml->value(id));
    // Rgb is 3, which is both the last chooser entry and the widget's channel.
    m_channels->setCurrentIndex(ZxHistWidget::Rgb);
    m_widget->setHistogramChannel(ZxHistWidget::Rgb);
}

void ZxHistPanel::setHistogram(const float hist[4][256]) {
    m_widget->setHistogram(hist);
}

void ZxHistPanel::setHistogramChannel(uchar channel) {
    m_widget->setHistogramChannel(channel);
}

void ZxHistPanel::setLevel(const ushort* low, const ushort* high) {
    m_widget->setLevel(low, high);
}

void ZxHistPanel::setHistMode(int mode) {
    // The chooser is connected by now, so emptying a filled one reports index -1 and the first
    // item added reports 0; the colour case then reports 3 as well.
    m_channels->clear();
    if (mode == kColourMode) {
        fillColourChannels();
    } else if (mode == kMonoMode) {
        m_channels->addItem(g_ml->value("ids_gray"));
        // The single grey entry has index 0 while the widget's grey channel is 4, so here index
        // and channel differ.
        m_widget->setHistogramChannel(ZxHistWidget::Grey);
    }
}

void ZxHistPanel::enableHist(bool enable) {
    for (QWidget* control : {static_cast<QWidget*>(m_widget), static_cast<QWidget*>(m_channels),
                             static_cast<QWidget*>(m_defaults), static_cast<QWidget*>(m_auto)})
        control->setEnabled(enable);
}

bool ZxHistPanel::wantsHistogram() const {
    // isVisibleTo(window()) asks whether the panel would show once its window does, so a window
    // that is itself hidden does not make this false.
    return groupBoxShown() && isVisibleTo(window());
}

void ZxHistPanel::announceStatus() {
    emit histPanelHideStatusChanged(kHistPanelCode);
}

void ZxHistPanel::hideStatusChanged() {
    announceStatus();
}
