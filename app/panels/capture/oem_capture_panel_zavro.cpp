// The Zavro capture panel's controls: how they are laid out and what each
// does when used. Timed-capture checks, the information line and the
// settings are in oem_capture_panel_zavro_run.cpp.
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "common/build_constants.h"
#include "common/map_loader.h"
#include "panels/capture/oem_capture_panel_zavro.h"

namespace {

constexpr int kStepButtonSide = 28;
// The timed-capture grid has columns 0 to 13: eight for the caption, then field, unit, field, unit
// as 2 + 1 + 2 + 1.
constexpr int kGridColumns = 14;
const char* const kStartIcon = ":/images/zavrostart.svg";
const char* const kStopIcon = ":/images/zavrostop.svg";

QLabel* makeLabel(const QString& text) {
    return new QLabel(text);
}

QLabel* makeTextLabel(const char* id) {
    return makeLabel(g_ml->value(id));
}

QPushButton* makeStepButton(const char* text) {
    auto* button = new QPushButton(QString::fromLatin1(text));
    button->setFixedSize(DpiScale(kStepButtonSide), DpiScale(kStepButtonSide));
    return button;
}

QSpinBox* makeSpinBox(int min, int max) {
    auto* box = new QSpinBox;
    box->setRange(min, max);
    return box;
}

}  // namespace

ZxOemCapturePanel_ZAVRO::ZxOemCapturePanel_ZAVRO(QWidget* owner)
    : ZxOemCapturePanel(owner), m_clock(&QDateTime::currentDateTime) {
    // initPanel comes first because loadCapParams writes into the controls that initGroupBox
    // creates. The timer comes last; its first tick, a second later, fills the information line
    // from the loaded choices.
    initPanel();
    loadCapParams();
    startInfoTimer(true);
}

// The settings are read from the live controls, so saving has to happen in this body: the child
// widgets are deleted later, in QWidget's destructor. Stopping the timer first ends the ticks
// before the store is written.
ZxOemCapturePanel_ZAVRO::~ZxOemCapturePanel_ZAVRO() {
    startInfoTimer(false);
    saveCapParams();
}

// Each of the four group box calls also fills its share of m_ui, so they must all have run before
// loadCapParams, enableUI or a getter uses the controls.
void ZxOemCapturePanel_ZAVRO::initGroupBox() {
    auto* grid = new QGridLayout;
    grid->setSpacing(10);
    makeResolutionRows(*grid, 0, 5);
    auto* box = new QVBoxLayout;
    box->setContentsMargins(5, 5, 5, 5);
    box->setSpacing(5);
    box->addLayout(makeButtonRow());
    box->addLayout(grid);
    box->addWidget(initFocusGrpBox());
    box->addWidget(initLightGrpBox());
    box->addWidget(initCapGrpBox());
    box->addWidget(initInfoGrpBox());
    setGroupBoxLayout(box);
}

QGroupBox* ZxOemCapturePanel_ZAVRO::initFocusGrpBox() {
    m_ui.coarseUp = makeStepButton("+");
    m_ui.coarseDown = makeStepButton("-");
    m_ui.fineUp = makeStepButton("+");
    m_ui.fineDown = makeStepButton("-");
    m_ui.focus = new QSlider(Qt::Vertical);
    m_ui.focusMax = new QLabel;
    m_ui.focusMin = new QLabel;

    auto* coarse = new QHBoxLayout;
    coarse->setSpacing(20);
    coarse->addWidget(makeTextLabel("IDD_CAMERAMOTOR.c"), 3);
    coarse->addWidget(m_ui.coarseUp, 1);
    coarse->addWidget(m_ui.coarseDown, 1);
    auto* fine = new QHBoxLayout;
    fine->setSpacing(20);
    fine->addWidget(makeTextLabel("IDD_CAMERAMOTOR.f"), 3);
    fine->addWidget(m_ui.fineUp, 1);
    fine->addWidget(m_ui.fineDown, 1);
    auto* steps = new QVBoxLayout;
    steps->addLayout(coarse);
    steps->addLayout(fine);
    auto* limits = new QVBoxLayout;
    limits->addWidget(m_ui.focusMax);
    limits->addStretch();
    limits->addWidget(m_ui.focusMin);
    auto* row = new QHBoxLayout;
    row->addLayout(steps);
    row->addStretch();
    row->addLayout(limits);
    row->addWidget(m_ui.focus);

    connect(m_ui.coarseUp, &QPushButton::clicked, this,
            &ZxOemCapturePanel_ZAVRO::onCoarseAddCkbClicked);
    connect(m_ui.coarseDown, &QPushButton::clicked, this,
            &ZxOemCapturePanel_ZAVRO::onCoarseReduceCkbClicked);
    connect(m_ui.fineUp, &QPushButton::clicked, this,
            &ZxOemCapturePanel_ZAVRO::onFineAddCkbClicked);
    connect(m_ui.fineDown, &QPushButton::clicked, this,
            &ZxOemCapturePanel_ZAVRO::onFineReduceCkbClicked);
    // Reports on release, not on every change, so a drag sends one value and setFocusValue can
    // move the slider without sending the camera's own value back.
    connect(m_ui.focus, &QSlider::sliderReleased, this,
            &ZxOemCapturePanel_ZAVRO::onFocusSliderReleased);

    auto* group = new QGroupBox(g_ml->value("ids_focus"));
    group->setLayout(row);
    return group;
}

QGroupBox* ZxOemCapturePanel_ZAVRO::initLightGrpBox() {
    m_ui.lightValue = makeLabel(QStringLiteral("0"));
    m_ui.light = new QSlider(Qt::Horizontal);
    auto* labels = new QHBoxLayout;
    labels->addWidget(makeTextLabel("ids_off"));
    labels->addStretch();
    labels->addWidget(m_ui.lightValue);
    labels->addStretch();
    labels->addWidget(makeTextLabel("ids_high"));
    auto* box = new QVBoxLayout;
    box->setSpacing(5);
    box->setContentsMargins(5, 5, 5, 5);
    box->addLayout(labels);
    box->addWidget(m_ui.light);
    // sliderMoved comes from a user's drag and not from setValue, so setLightSourceValue can place
    // the slider without emitting the level a second time.
    connect(m_ui.light, &QSlider::sliderMoved, this, &ZxOemCapturePanel_ZAVRO::onLightSliderMoved);

    auto* group = new QGroupBox(g_ml->value("ids_lightsource"));
    group->setLayout(box);
    return group;
}

QGroupBox* ZxOemCapturePanel_ZAVRO::initCapGrpBox() {
    // The longest interval is 999 * 60 + 60 = 60000 seconds. Zero minutes with zero seconds can be
    // entered; refusalToStart turns that down when the capture is started.
    m_ui.intervalMinutes = makeSpinBox(0, 999);
    // 60 as the seconds' top, as the interval's sum allows it.
    m_ui.intervalSeconds = makeSpinBox(0, 60);
    m_ui.continuous = new QRadioButton(g_ml->value("IDD_CAMERATRIGGER.lp"));
    m_ui.countChoice = new QRadioButton(g_ml->value("ids_capnum"));
    m_ui.count = makeSpinBox(1, 9999);
    m_ui.totalChoice = new QRadioButton(g_ml->value("ids_captt"));
    m_ui.totalHours = makeSpinBox(0, 199);
    m_ui.totalMinutes = makeSpinBox(0, 59);
    m_ui.compSwitch = new QCheckBox(g_ml->value("ids_capls"));
    m_ui.compTime = makeSpinBox(1, 3600);
    m_ui.startStop =
        new QPushButton(QIcon(QString::fromLatin1(kStartIcon)), g_ml->value("ids_strtdspz"));
    m_ui.startStop->setFixedHeight(ICONBUTTONHEIGHT);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    const int wide = kGridColumns / 2 + 1;  // columns 0-7
    grid->addWidget(makeTextLabel("ids_capspan"), 0, 0, 1, wide);
    grid->addWidget(m_ui.intervalMinutes, 0, 8, 1, 2);
    grid->addWidget(makeTextLabel("ids_ssmi"), 0, 10);
    grid->addWidget(m_ui.intervalSeconds, 0, 11, 1, 2);
    grid->addWidget(makeTextLabel("ids_ssec"), 0, 13);
    grid->addWidget(m_ui.continuous, 1, 0, 1, wide);
    grid->addWidget(m_ui.countChoice, 2, 0, 1, wide);
    grid->addWidget(m_ui.count, 2, 8, 1, 6);
    grid->addWidget(m_ui.totalChoice, 3, 0, 1, wide);
    grid->addWidget(m_ui.totalHours, 3, 8, 1, 2);
    grid->addWidget(makeTextLabel("ids_sshr"), 3, 10);
    grid->addWidget(m_ui.totalMinutes, 3, 11, 1, 2);
    grid->addWidget(makeTextLabel("ids_ssmi"), 3, 13);
    grid->addWidget(m_ui.compSwitch, 4, 0, 1, wide);
    grid->addWidget(m_ui.compTime, 4, 8, 1, 5);
    grid->addWidget(makeTextLabel("ids_ssec"), 4, 13);
    auto* box = new QVBoxLayout;
    box->setSpacing(5);
    box->setContentsMargins(5, 5, 5, 5);
    box->addLayout(grid);
    box->addWidget(m_ui.startStop);

    // One slot serves the three buttons and tells them apart by sender(). setChecked emits no
    // clicked signal, so the setChecked call in setCapMode does not come back here.
    for (QRadioButton* choice : {m_ui.continuous, m_ui.countChoice, m_ui.totalChoice})
        connect(choice, &QRadioButton::clicked, this,
                &ZxOemCapturePanel_ZAVRO::onCapModeRadioClicked);
    connect(m_ui.compSwitch, &QCheckBox::clicked, this,
            &ZxOemCapturePanel_ZAVRO::onCapCompCkbClicked);
    connect(m_ui.startStop, &QPushButton::clicked, this, &ZxOemCapturePanel_ZAVRO::onCapBtnClicked);

    auto* group = new QGroupBox(g_ml->value("ids_dspz"));
    group->setLayout(box);
    return group;
}

QGroupBox* ZxOemCapturePanel_ZAVRO::initInfoGrpBox() {
    m_ui.date = new QLabel;
    m_ui.time = new QLabel;
    m_ui.temperature = new QLabel;
    m_ui.dateSwitch = new QCheckBox(g_ml->value("ids_date"));
    m_ui.timeSwitch = new QCheckBox(g_ml->value("ids_time"));
    m_ui.tempSwitch = new QCheckBox(g_ml->value("ids_stemp"));

    auto* values = new QHBoxLayout;
    const struct {
        const char* caption;
        QLabel* value;
    } parts[] = {{"ids_date", m_ui.date}, {"ids_time", m_ui.time}, {"ids_stemp", m_ui.temperature}};
    for (const auto& part : parts) {
        values->addStretch();
        values->addWidget(makeLabel(g_ml->value(part.caption) + QLatin1Char(':')));
        values->addWidget(part.value);
    }
    values->addStretch();
    auto* switches = new QHBoxLayout;
    for (QCheckBox* part : {m_ui.dateSwitch, m_ui.timeSwitch, m_ui.tempSwitch}) {
        switches->addStretch();
        switches->addWidget(part);
        connect(part, &QCheckBox::clicked, this, &ZxOemCapturePanel_ZAVRO::onInfoCkbClicked);
    }
    switches->addStretch();
    auto* box = new QVBoxLayout;
    box->setSpacing(5);
    box->setContentsMargins(5, 5, 5, 5);
    box->addLayout(values);
    box->addWidget(makeTextLabel("ids_watermark"));
    box->addLayout(switches);

    auto* group = new QGroupBox;
    group->setLayout(box);
    return group;
}

// Kind UiOemControls switches this panel's own controls; the call then goes on to the base class,
// as it does for other kinds. The value fields are left out of the plain list because they follow
// their choice: in count mode, switching on enables count but keeps the total-time fields off.
void ZxOemCapturePanel_ZAVRO::enableUI(int kind, bool on) {
    if (kind == UiOemControls) {
        QWidget* const followers[] = {
            m_ui.coarseUp,   m_ui.coarseDown,  m_ui.fineUp,          m_ui.fineDown,
            m_ui.focus,      m_ui.light,       m_ui.intervalMinutes, m_ui.intervalSeconds,
            m_ui.continuous, m_ui.countChoice, m_ui.totalChoice,     m_ui.compSwitch,
            m_ui.startStop,  m_ui.dateSwitch,  m_ui.timeSwitch,      m_ui.tempSwitch};
        for (QWidget* control : followers) control->setEnabled(on);
        m_ui.count->setEnabled(on && m_ui.countChoice->isChecked());
        m_ui.totalHours->setEnabled(on && m_ui.totalChoice->isChecked());
        m_ui.totalMinutes->setEnabled(on && m_ui.totalChoice->isChecked());
        m_ui.compTime->setEnabled(on && m_ui.compSwitch->isChecked());
    }
    ZxCapturePanel::enableUI(kind, on);
}

// With a range of 0 to 100, focus 30 puts the slider at 70. An update with (0, 0) leaves the
// earlier range in place.
void ZxOemCapturePanel_ZAVRO::setFocusValue(int value, int min, int max) {
    // The range must be set before the position, since QSlider cuts a position to its current
    // range.
    if (min != 0 || max != 0) m_ui.focus->setRange(min, max);
    m_ui.focus->setValue(m_ui.focus->maximum() - value);
    // The range the slider keeps, also after a (0, 0) update.
    m_ui.focusMax->setText(QString::number(m_ui.focus->maximum()));
    m_ui.focusMin->setText(QString::number(m_ui.focus->minimum()));
}

// Undoes the mirroring of setFocusValue: maximum 100 and position 70 give 30 again.
int ZxOemCapturePanel_ZAVRO::focusOfSlider() const {
    return m_ui.focus->maximum() - m_ui.focus->value();
}

// The focus is read back after the move because the slider stops at its range: at position 95 of 0
// to 100, a step of 10 ends at 100 and reports focus 0. Moving up lowers the reported focus, and a
// step at the end stop still emits.
void ZxOemCapturePanel_ZAVRO::stepFocus(int step) {
    m_ui.focus->setValue(m_ui.focus->value() + step);
    emit focusValueChanged(focusOfSlider());
}

void ZxOemCapturePanel_ZAVRO::onCoarseAddCkbClicked() {
    stepFocus(kCoarseStep);
}
void ZxOemCapturePanel_ZAVRO::onCoarseReduceCkbClicked() {
    stepFocus(-kCoarseStep);
}
void ZxOemCapturePanel_ZAVRO::onFineAddCkbClicked() {
    stepFocus(kFineStep);
}
void ZxOemCapturePanel_ZAVRO::onFineReduceCkbClicked() {
    stepFocus(-kFineStep);
}

void ZxOemCapturePanel_ZAVRO::onFocusSliderReleased() {
    emit focusValueChanged(focusOfSlider());
}

// Without a remembered level the camera's value is taken over; otherwise the remembered one is
// fitted into the range and sent back only if the camera differs. With 80 remembered, a range of 0
// to 50 and the camera at 20, the level becomes 50 and 50 is emitted.
void ZxOemCapturePanel_ZAVRO::setLightSourceValue(int value, int min, int max) {
    // An empty or inverted range changes nothing, so m_lightRangeKnown stays as it was and
    // std::clamp is not called with min above max.
    if (min >= max) return;
    m_ui.light->setRange(min, max);
    m_lightRangeKnown = true;
    if (m_rememberedLight < 0) {
        m_rememberedLight = value;
    } else {
        m_rememberedLight = std::clamp(m_rememberedLight, min, max);
        if (m_rememberedLight != value) emit lightValueChanged(m_rememberedLight);
    }
    m_ui.lightValue->setText(QString::number(m_rememberedLight));
    m_ui.light->setValue(m_rememberedLight);
}

void ZxOemCapturePanel_ZAVRO::onLightSliderMoved(int value) {
    // A drag leaves the remembered level alone; the settings take the
    // slider's position when the panel goes.
    m_ui.lightValue->setText(QString::number(value));
    emit lightValueChanged(value);
}

// Accepts any number, as the mode can come straight from the settings: a 7 becomes ModeContinuous.
// It checks the matching radio button as well, so the button and m_capMode stay in step.
void ZxOemCapturePanel_ZAVRO::setCapMode(int mode) {
    m_capMode = mode == ModeCount || mode == ModeTotalTime ? mode : ModeContinuous;
    const bool count = m_capMode == ModeCount;
    const bool total = m_capMode == ModeTotalTime;
    (count ? m_ui.countChoice : total ? m_ui.totalChoice : m_ui.continuous)->setChecked(true);
    // The value fields open only while their radio button is itself enabled, so a mode set during
    // a running capture does not unlock them.
    m_ui.count->setEnabled(count && m_ui.countChoice->isEnabled());
    m_ui.totalHours->setEnabled(total && m_ui.totalChoice->isEnabled());
    m_ui.totalMinutes->setEnabled(total && m_ui.totalChoice->isEnabled());
}

void ZxOemCapturePanel_ZAVRO::onCapModeRadioClicked() {
    // sender() is null when the slot is called directly rather than by a signal; that case ends in
    // ModeContinuous.
    const QObject* choice = sender();
    if (choice == m_ui.countChoice)
        setCapMode(ModeCount);
    else if (choice == m_ui.totalChoice)
        setCapMode(ModeTotalTime);
    else
        setCapMode(ModeContinuous);
}

void ZxOemCapturePanel_ZAVRO::onCapCompCkbClicked() {
    m_ui.compTime->setEnabled(m_ui.compSwitch->isChecked());
}

// The button's text is this class's own record that a capture runs. The start and stop texts must
// therefore differ, and once the button is built its text may change only through
// setAutoCapStatus.
bool ZxOemCapturePanel_ZAVRO::showsRunning() const {
    return m_ui.startStop->text() == g_ml->value("ids_stopdspz");
}

void ZxOemCapturePanel_ZAVRO::setAutoCapStatus(const bool& running) {
    if (showsRunning() == running) return;
    enableUI(UiOemControls, !running);
    // enableUI has just switched the start/stop button along with the rest; without this line a
    // running capture could not be stopped from the panel.
    m_ui.startStop->setEnabled(true);
    m_ui.startStop->setText(g_ml->value(running ? "ids_stopdspz" : "ids_strtdspz"));
    m_ui.startStop->setIcon(QIcon(QString::fromLatin1(running ? kStopIcon : kStartIcon)));
}

// Minutes and seconds are simply added, so 5 min 0 s and 4 min 60 s both give 300.
int ZxOemCapturePanel_ZAVRO::getCapTime() const {
    return m_ui.intervalMinutes->value() * 60 + m_ui.intervalSeconds->value();
}

int ZxOemCapturePanel_ZAVRO::getCapNum() const {
    return m_capMode == ModeCount ? m_ui.count->value() : 0;
}

int ZxOemCapturePanel_ZAVRO::getCapTotalTime() const {
    if (m_capMode != ModeTotalTime) return 0;
    // For example, 1 h 30 min gives 3600 + 1800 = 5400.
    return m_ui.totalHours->value() * 3600 + m_ui.totalMinutes->value() * 60;
}

int ZxOemCapturePanel_ZAVRO::getLightCompTime() const {
    return m_ui.compSwitch->isChecked() ? m_ui.compTime->value() : 0;
}

// Switching on twice keeps the one timer and its one connection and only restarts the running
// second; switching off destroys the timer, so no tick can follow.
void ZxOemCapturePanel_ZAVRO::startInfoTimer(bool on) {
    if (!on) {
        m_infoTimer.reset();
        return;
    }
    if (!m_infoTimer) {
        // Made without a parent, so the unique_ptr is its only owner.
        m_infoTimer = std::make_unique<QTimer>();
        m_infoTimer->setInterval(1000);
        connect(m_infoTimer.get(), &QTimer::timeout, this, &ZxOemCapturePanel_ZAVRO::onInfoTimeout);
    }
    m_infoTimer->start();
}

bool ZxOemCapturePanel_ZAVRO::infoTimerRunning() const {
    return m_infoTimer && m_infoTimer->isActive();
}

void ZxOemCapturePanel_ZAVRO::onInfoTimeout() {
    showInfo();
}

// Shows a changed choice at once instead of at the next tick, up to a second later.
void ZxOemCapturePanel_ZAVRO::onInfoCkbClicked() {
    showInfo();
}
