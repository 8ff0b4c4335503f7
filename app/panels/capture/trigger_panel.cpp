/*
 * Builds the capture controls for two exclusive modes, video and trigger, and turns user actions
 * into signals. In the other direction, setters put values into the same widgets, so several
 * handlers check the mode, auto exposure or a drag before they report a change. The source list
 * carries the camera's source numbers as item data, and their meaning depends on m_ioLines, so
 * initTriggerSource has to run before sources are judged. The chosen source then decides which run
 * buttons, time boxes and count are usable. One running flag is shared by the three run buttons
 * and cleared by triggerDone.
 */
#include "panels/capture/trigger_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QVector>
#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "common/build_constants.h"
#include "common/camera_param.h"
#include "common/map_loader.h"
#include "common/time_units.h"

namespace {

constexpr int kMargin = 5;
constexpr int kSpacing = 5;
constexpr int kGridSpacing = 10;
// Shared by the common grid and the video grid: sliders span all 8 columns, and values sit
// right-aligned in the last one, index 7.
constexpr int kColumns = 8;
constexpr int kSliderMaxHeight = 16;
constexpr int kTargetMin = 16;
constexpr int kTargetMax = 220;
constexpr int kTargetStart = 120;
constexpr int kCountMax = 65534;
// A time slider set within this many steps of where it is stays put, so a
// time echoed back does not jerk the slider.
constexpr int kTimeSliderSlack = 2;
// These must agree with the numbers in kLineSources. They hold only with I/O lines, which is why
// their users test m_ioLines as well.
constexpr int kCounterSource = 3;
constexpr int kPwmSource = 4;

// One row for each time box; max bounds the box and microseconds is the weight of one step in
// getTriggerTimeValue.
struct UnitSpec {
    const char* caption;  // a text id when it starts with "ids_"
    int max;
    qint64 microseconds;
};

// The order must follow the TimeUnit values, because one index picks the row here, the box in
// m_timeBoxes and the part from splitTime.
const UnitSpec kUnits[ZxTriggerPanel::TimeUnitCount] = {
    {"h", 99, 3600000000LL}, {"m", 99, 60000000LL}, {"s", 99, 1000000LL},
    {"ms", 999, 1000LL},     {"ids_us", 999, 1LL},
};

// A trigger source as the camera numbers it: with I/O lines 0-4 are the
// lines, the counter and PWM and 5 the software trigger; without, 0 is the
// software and 1 the external trigger. A camera lacking some sources still
// gets its own numbers for the ones listed.
struct SourceItem {
    const char* id;
    int source;
};

const SourceItem kLineSources[] = {{"ids_ioctrlii", 0},
                                   {"ids_ioctrlg0", 1},
                                   {"ids_ioctrlg1", 2},
                                   {"ids_ioctrlco", 3},
                                   {"ids_ioctrlpw", 4}};
constexpr SourceItem kLineSoftware = {"ids_sw", 5};
constexpr SourceItem kPlainSoftware = {"ids_sw", 0};
constexpr SourceItem kPlainExternal = {"ids_extrigger", 1};

// Plain captions such as "h" are shown as they are; only those with the "ids_" prefix are looked
// up, so "ids_us" goes through the text map.
QString unitCaption(const char* caption) {
    return qstrncmp(caption, "ids_", 4) == 0 ? g_ml->value(caption) : QString::fromLatin1(caption);
}

// A negative time is taken as 0 before the cast, which would otherwise turn it into a huge
// unsigned number. The parts come back in the order of kUnits, hours first.
std::array<unsigned, ZxTriggerPanel::TimeUnitCount> splitTime(qint64 microseconds) {
    std::array<unsigned, ZxTriggerPanel::TimeUnitCount> parts{};
    formatTime(static_cast<unsigned long long>(std::max<qint64>(microseconds, 0)), parts[0],
               parts[1], parts[2], parts[3], parts[4]);
    return parts;
}

QLabel* leftLabel(const QString& text) {
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

// A min and max that are both 0 mean "keep the present range". The range goes first because the
// slider clamps a value to the range in force. A changed value also runs the slider's valueChanged
// handler, just as a drag would.
void setSliderRangeAndValue(QSlider& slider, int value, int min, int max) {
    if (min != 0 || max != 0) slider.setRange(min, max);
    slider.setValue(value);
}

}  // namespace

ZxTriggerPanel::ZxTriggerPanel(QWidget* parent) : ZxCapturePanel(parent) {
    initPanel();
}

void ZxTriggerPanel::initNavBar() {
    makeNavBar(QStringLiteral(":/images/res.png"), g_ml->value("ids_capres"));
}

QSlider* ZxTriggerPanel::makeSlider() {
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setMaximumHeight(kSliderMaxHeight);
    // Drags are reported as the other capture sliders' are.
    connect(slider, &QSlider::sliderPressed, this, &ZxCapturePanel::sliderPressed);
    connect(slider, &QSlider::sliderReleased, this, &ZxCapturePanel::sliderReleased);
    return slider;
}

// The mode buttons are connected by clicked, not toggled, so setVideoModeOn can check one of them
// from code without being called again.
void ZxTriggerPanel::initGroupBox() {
    QHBoxLayout* buttons = makeButtonRow();
    QGridLayout* shared = makeSharedGrid();
    m_videoMode = new QRadioButton(g_ml->value("IDD_CAMERATRIGGER.vm"));
    m_videoMode->setChecked(true);
    m_videoGroup = makeVideoGroup();
    m_triggerMode = new QRadioButton(g_ml->value("IDD_CAMERATRIGGER.tr"));
    m_triggerGroup = makeTriggerGroup();
    connect(m_videoMode, &QRadioButton::clicked, this, &ZxTriggerPanel::onVideoModeClicked);
    connect(m_triggerMode, &QRadioButton::clicked, this, &ZxTriggerPanel::onTriggerModeClicked);

    auto* box = new QVBoxLayout;
    box->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    box->setSpacing(kSpacing);
    box->addLayout(buttons);
    box->addLayout(shared);
    box->addWidget(m_videoMode);
    box->addWidget(m_videoGroup);
    box->addWidget(m_triggerMode);
    box->addWidget(m_triggerGroup);
    setGroupBoxLayout(box);
}

QGridLayout* ZxTriggerPanel::makeSharedGrid() {
    auto* grid = new QGridLayout;
    grid->setSpacing(kGridSpacing);
    // Rows 0 and 1 are left to the resolution controls; the gain label and slider take rows 2 and
    // 3.
    makeResolutionRows(*grid, 0, kColumns - 1);
    m_gainValue = new QLabel(QStringLiteral("1.00"));
    m_gainSlider = makeSlider();
    grid->addWidget(leftLabel(g_ml->value("ids_gain")), 2, 0, Qt::AlignLeft);
    grid->addWidget(m_gainValue, 2, kColumns - 1, Qt::AlignRight);
    grid->addWidget(m_gainSlider, 3, 0, 1, kColumns);
    connect(m_gainSlider, &QSlider::valueChanged, this, &ZxTriggerPanel::onExpGainValueChanged);
    return grid;
}

QGroupBox* ZxTriggerPanel::makeVideoGroup() {
    m_autoExp = new QCheckBox(g_ml->value("ids_autoe"));
    m_targetSlider = makeSlider();
    // The range must come before the value: a new slider runs from 0 to 99 and would cut the
    // starting 120 down to 99. Both precede the connection, so building the panel reports no
    // target change.
    m_targetSlider->setRange(kTargetMin, kTargetMax);
    m_targetSlider->setValue(kTargetStart);
    m_targetValue = new QLabel(QString::number(kTargetStart));
    m_timeSlider = makeSlider();
    m_timeButton = new QPushButton(QStringLiteral("10ms"));
    // A value that reads as text and shows it can be clicked; without its own
    // border rule the base style draws the transparent button as a black box.
    m_timeButton->setStyleSheet(
        "QPushButton{text-align:right;background:transparent;border:none;}"
        "QPushButton:hover{border:1px solid lightgray;}");

    auto* grid = new QGridLayout;
    grid->addWidget(m_autoExp, 0, 0, 1, kColumns);
    grid->addWidget(leftLabel(g_ml->value("ids_expta")), 2, 0, Qt::AlignLeft);
    grid->addWidget(m_targetValue, 2, kColumns - 1, Qt::AlignRight);
    grid->addWidget(m_targetSlider, 3, 0, 1, kColumns);
    grid->addWidget(leftLabel(g_ml->value("ids_expti")), 4, 0, Qt::AlignLeft);
    grid->addWidget(m_timeButton, 4, kColumns - 1, Qt::AlignRight);
    grid->addWidget(m_timeSlider, 5, 0, 1, kColumns);

    connect(m_targetSlider, &QSlider::valueChanged, this, &ZxTriggerPanel::onExpTgtValueChanged);
    connect(m_timeSlider, &QSlider::valueChanged, this, &ZxTriggerPanel::onExpTimeValueChanged);
    // Comes on top of the release connection made in makeSlider, which was made first. Releasing
    // this slider therefore emits sliderReleased and then expTimeSliderReleased.
    connect(m_timeSlider, &QSlider::sliderReleased, this, &ZxCapturePanel::expTimeSliderReleased);
    connect(m_timeButton, &QPushButton::clicked, this, &ZxCapturePanel::valueExpTimeEdit);
    connect(m_autoExp, &QCheckBox::stateChanged, this, &ZxCapturePanel::aexpStateChanged);

    auto* group = new QGroupBox;
    group->setLayout(grid);
    return group;
}

// Each unit takes three columns, with the caption over the middle one and the box across all
// three. For unit 3 the caption is in column 10 and the box covers 9 to 11.
QGridLayout* ZxTriggerPanel::makeTimeGrid() {
    auto* grid = new QGridLayout;
    for (int unit = 0; unit < TimeUnitCount; ++unit) {
        auto* box = new QSpinBox;
        box->setRange(0, kUnits[unit].max);
        m_timeBoxes[unit] = box;
        grid->addWidget(new QLabel(unitCaption(kUnits[unit].caption)), 0, 3 * unit + 1);
        grid->addWidget(box, 1, 3 * unit, 1, 3);
        connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this,
                &ZxTriggerPanel::onTriggerTimeChanged);
    }
    return grid;
}

QGroupBox* ZxTriggerPanel::makeTriggerGroup() {
    m_source = new QComboBox;
    m_single = new QPushButton(g_ml->value("IDD_CAMERATRIGGER.si"));
    m_loop = new QPushButton(g_ml->value("IDD_CAMERATRIGGER.lp"));
    m_sequence = new QPushButton(g_ml->value("IDD_CAMERATRIGGER.sq"));
    m_count = new QSpinBox;
    m_count->setRange(1, kCountMax);
    m_option = new QPushButton(g_ml->value("ids_option"));

    auto* grid = new QGridLayout;
    grid->addWidget(leftLabel(g_ml->value("IDD_CAMERATRIGGER.ts")), 0, 0, Qt::AlignLeft);
    grid->addWidget(m_source, 0, 2, Qt::AlignRight);
    grid->addWidget(leftLabel(g_ml->value("ids_expti")), 1, 0, Qt::AlignLeft);
    grid->addLayout(makeTimeGrid(), 2, 0, 1, 3, Qt::AlignCenter);
    grid->addWidget(m_single, 3, 0, Qt::AlignLeft);
    grid->addWidget(m_loop, 3, 2, Qt::AlignRight);
    grid->addWidget(m_sequence, 4, 0, Qt::AlignLeft);
    grid->addWidget(m_count, 4, 1, Qt::AlignLeft);
    grid->addWidget(m_option, 4, 2, Qt::AlignRight);

    // The run buttons act on pressed, so a run starts or stops when the button goes down, not when
    // it is let go.
    connect(m_single, &QPushButton::pressed, this, &ZxTriggerPanel::onBtnSingleClicked);
    connect(m_loop, &QPushButton::pressed, this, &ZxTriggerPanel::onBtnLoopClicked);
    connect(m_sequence, &QPushButton::pressed, this, &ZxTriggerPanel::onBtnSeqClicked);
    connect(m_option, &QPushButton::clicked, this, &ZxCapturePanel::btnOptionClicked);
    connect(m_count, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &ZxCapturePanel::triggerNumberChange);

    auto* group = new QGroupBox;
    group->setLayout(grid);
    return group;
}

void ZxTriggerPanel::hideStatusChanged() {
    emit expPanelHideStatusChanged(1);
}

// ---- operations the control panel drives -----------------------------------

void ZxTriggerPanel::enableUI(int kind, bool on) {
    switch (kind) {
        case UiModes:
            m_videoMode->setEnabled(on);
            m_triggerMode->setEnabled(on);
            // Only the group of the checked mode is opened: with `on` true and trigger mode
            // checked, the video group stays disabled.
            m_videoGroup->setEnabled(on && !m_triggerMode->isChecked());
            m_triggerGroup->setEnabled(on && m_triggerMode->isChecked());
            break;
        case UiExpTarget:
            m_targetSlider->setEnabled(on);
            break;
        case UiExpTime:
            m_timeSlider->setEnabled(on);
            // Typing an exposure time also needs expTimeEntry() to allow it, so the button can
            // stay disabled while the slider is usable.
            m_timeButton->setEnabled(on && expTimeEntry());
            break;
        case UiGain:
            m_gainSlider->setEnabled(on);
            break;
        case UiSingle:
            m_single->setEnabled(on);
            break;
        case UiLoop:
            m_loop->setEnabled(on);
            break;
        case UiSequence:
            m_sequence->setEnabled(on);
            break;
        default:
            break;
    }
    // The base class gets each kind too, including those handled above.
    ZxCapturePanel::enableUI(kind, on);
}

// Auto exposure and manual control exclude each other: with it on, time and gain are locked and
// the target opens, and the reverse with it off. Checking the box emits aexpStateChanged when its
// state really changes, before the sliders are switched.
void ZxTriggerPanel::setAutoExp(bool on) {
    m_autoExp->setChecked(on);
    enableUI(UiExpTime, !on);
    enableUI(UiGain, !on);
    enableUI(UiExpTarget, on);
}

bool ZxTriggerPanel::isAutoExp() const {
    return m_autoExp->isChecked();
}

bool ZxTriggerPanel::isTriggerMode() const {
    return m_triggerMode->isChecked();
}

void ZxTriggerPanel::setExpTgtValue(int value, int min, int max) {
    setSliderRangeAndValue(*m_targetSlider, value, min, max);
}

void ZxTriggerPanel::setExpGainValue(int value, int min, int max) {
    setSliderRangeAndValue(*m_gainSlider, value, min, max);
}

void ZxTriggerPanel::setExpTimeValue(int value, int min, int max) {
    if (min != 0 || max != 0) m_timeSlider->setRange(min, max);
    // A difference of 1 is ignored and one of 2 moves the slider. The 64-bit subtraction keeps two
    // distant int values from overflowing.
    if (std::abs(qint64(value) - m_timeSlider->value()) >= kTimeSliderSlack)
        m_timeSlider->setValue(value);
}

void ZxTriggerPanel::setExpTgtLabel(int value) {
    m_targetValue->setText(QString::number(value));
}

// The largest unit that is not zero picks the format. Below one minute the text is in milliseconds
// alone, so 2500000 gives "2500.00ms" and 1500 gives "1.50ms"; from a minute up, the parts are
// written out, as in "01m15s250.00ms".
void ZxTriggerPanel::setExpTimeLabel(uint microseconds) {
    const auto t = splitTime(microseconds);
    QString text;
    if (t[Hours] > 0)
        text = QString::asprintf("%.2dh%.2dm%.2ds%.2fms", int(t[Hours]), int(t[Minutes]),
                                 int(t[Seconds]), double(t[Milliseconds]));
    else if (t[Minutes] > 0)
        text = QString::asprintf("%.2dm%.2ds%.2fms", int(t[Minutes]), int(t[Seconds]),
                                 double(t[Milliseconds]));
    else
        text = QString::asprintf("%.2fms",
                                 t[Seconds] * 1000.0 + t[Milliseconds] + t[Microseconds] / 1000.0);
    m_timeButton->setText(text);
}

// The gain arrives in hundredths, so 150 shows as "1.5".
void ZxTriggerPanel::setExpGainLabel(int gain) {
    m_gainValue->setText(QStringLiteral("%1").arg(gain / 100.0, 2, 'f', 1));
}

// Single and loop need the software source, which is judged from the given parameters and not from
// the list. The maximum time is kept even when switching off, so that a later source change can
// restore the time boxes.
void ZxTriggerPanel::enableTriggerPanel(bool on, const CameraParam& params) {
    const bool software = isSoftware(int(params.triggerSource.value));
    m_videoMode->setEnabled(on);
    m_triggerMode->setEnabled(on);
    m_single->setEnabled(on && software);
    m_loop->setEnabled(on && software);
    m_sequence->setEnabled(on);
    m_option->setEnabled(on);
    m_count->setEnabled(on);
    m_source->setEnabled(on && params.triggerSource.enabled);
    m_maxTriggerTime = params.triggerTime.maximum;
    // A maximum of 0 has no part above zero, so enableTriggerTimeSpinbox disables all the boxes.
    enableTriggerTimeSpinbox(on ? m_maxTriggerTime : 0);
    repaint();
}

// Called both for clicks and from code, and emits captureModeChanged in either case, even when the
// mode was already set.
void ZxTriggerPanel::setVideoModeOn(bool video) {
    (video ? m_videoMode : m_triggerMode)->setChecked(true);
    const bool software = isSoftware(currentSource());
    m_single->setEnabled(software);
    m_loop->setEnabled(software);
    m_videoGroup->setEnabled(video);
    m_triggerGroup->setEnabled(!video);
    // Auto exposure locks the gain only in video mode; in trigger mode the slider stays usable.
    m_gainSlider->setEnabled(!video || !isAutoExp());
    emit captureModeChanged(video);
}

// All three captions are restored because the flag does not tell which button began the run. The
// flag is cleared before TriggerStop goes out, so the next press starts a new run.
void ZxTriggerPanel::triggerDone() {
    m_running = false;
    m_single->setText(g_ml->value("IDD_CAMERATRIGGER.si"));
    m_sequence->setText(g_ml->value("IDD_CAMERATRIGGER.sq"));
    m_loop->setText(g_ml->value("IDD_CAMERATRIGGER.lp"));
    emit trigger(TriggerStop);
}

// The maximum is applied first, so the boxes are enabled to suit it before they are filled. Each
// box whose value changes emits triggerTimeChange, so one call may send several; the last carries
// the complete time.
void ZxTriggerPanel::setTriggerTimeValue(qint64 microseconds, long maxMicroseconds) {
    m_maxTriggerTime = maxMicroseconds;
    enableTriggerTimeSpinbox(m_maxTriggerTime);
    const auto parts = splitTime(microseconds);
    for (int unit = 0; unit < TimeUnitCount; ++unit) m_timeBoxes[unit]->setValue(int(parts[unit]));
}

// Refilling the list changes its current index, so the slot is disconnected first and connected
// again at the end; otherwise clear and the first addItem would be reported as source changes. On
// the first call there is nothing to disconnect, which does no harm.
void ZxTriggerPanel::initTriggerSource(uint flags, uint ioSupported) {
    // Must be set before sources are judged, since isSoftware compares with 5 when there are I/O
    // lines and with 0 when there are none.
    m_ioLines = ioSupported != 0;
    disconnect(m_source, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
               &ZxTriggerPanel::onTriggerSourceChanged);
    m_source->clear();
    QVector<SourceItem> items;
    const bool external = flags & kExternalTriggerBit;
    const bool software = flags & kSoftwareTriggerBit;
    if (m_ioLines) {
        if (external)
            items += QVector<SourceItem>(std::begin(kLineSources), std::end(kLineSources));
        if (software) items += kLineSoftware;
    } else {
        if (software) items += kPlainSoftware;
        if (external) items += kPlainExternal;
    }
    for (const SourceItem& item : items) m_source->addItem(g_ml->value(item.id), item.source);
    // With one source or none there is nothing to choose, so the list is locked.
    m_source->setEnabled(m_source->count() > 1);
    connectSource();
}

void ZxTriggerPanel::connectSource() {
    connect(m_source, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ZxTriggerPanel::onTriggerSourceChanged);
}

// Takes the camera's source number, not a list position. A number that is not listed gives -1 from
// findData, which clears the selection. A changed selection runs onTriggerSourceChanged, so
// `enabled` is applied afterwards.
void ZxTriggerPanel::setTriggerSourceValue(int index, bool enabled) {
    m_source->setCurrentIndex(m_source->findData(index));
    m_source->setEnabled(enabled);
}

// The box clamps the count to 1 to 65534 and emits triggerNumberChange if its value changes.
void ZxTriggerPanel::setTriggerNumberValue(int count, bool enabled) {
    m_count->setValue(count);
    m_count->setEnabled(enabled);
}

int ZxTriggerPanel::getExpTimeSliderPos() const {
    return m_timeSlider->value();
}

int ZxTriggerPanel::getExpGainSliderPos() const {
    return m_gainSlider->value();
}

// The products are formed in 64 bits because 99 hours make 356400000000 microseconds, far beyond
// 32 bits. With 1 in seconds and 500 in milliseconds the result is 1500000.
qint64 ZxTriggerPanel::getTriggerTimeValue() const {
    qint64 total = 0;
    for (int unit = 0; unit < TimeUnitCount; ++unit)
        total += qint64(m_timeBoxes[unit]->value()) * kUnits[unit].microseconds;
    return total;
}

// The same number means different things in the two schemes: 0 is the software trigger without I/O
// lines but a line with them. The -1 of an empty selection matches neither.
bool ZxTriggerPanel::isSoftware(int index) const {
    return index == (m_ioLines ? kLineSoftware : kPlainSoftware).source;
}

// ---- the panel's own controls ------------------------------------------------

void ZxTriggerPanel::onExpGainValueChanged(int value) {
    // In video mode with auto exposure on, the gain moves only through setters, and reporting it
    // would send the value back to where it came from.
    if (isAutoExp() && !isTriggerMode()) return;
    emit expGainValueChanged(value);
}

// The label follows each change, but the value is reported only under auto exposure, where the
// target is in use.
void ZxTriggerPanel::onExpTgtValueChanged(int value) {
    if (isAutoExp()) emit expTgtValueChanged(value);
    setExpTgtLabel(value);
}

void ZxTriggerPanel::onExpTimeValueChanged(int value) {
    // Only a drag reports; the final value follows with the release.
    if (m_timeSlider->isSliderDown() && !isAutoExp()) emit expTimeValueChanged(value);
}

void ZxTriggerPanel::onVideoModeClicked() {
    setVideoModeOn(true);
}

void ZxTriggerPanel::onTriggerModeClicked() {
    setVideoModeOn(false);
}

// The argument is only the changed box's value, so the full time is summed from all the boxes.
void ZxTriggerPanel::onTriggerTimeChanged(int) {
    emit triggerTimeChange(qulonglong(getTriggerTimeValue()));
}

// The first press shows the stop caption and emits the action; the next puts idleText back and
// emits TriggerStop. One flag serves the three buttons, so any of them stops when a run is on.
void ZxTriggerPanel::toggleRun(QPushButton& button, const char* idleText, eTriggerType action) {
    if (!m_running) {
        button.setText(g_ml->value("ids_stop"));
        emit trigger(action);
    } else {
        button.setText(g_ml->value(idleText));
        emit trigger(TriggerStop);
    }
    m_running = !m_running;
}

void ZxTriggerPanel::onBtnSingleClicked() {
    toggleRun(*m_single, "IDD_CAMERATRIGGER.si", TriggerSingle);
}

void ZxTriggerPanel::onBtnLoopClicked() {
    toggleRun(*m_loop, "IDD_CAMERATRIGGER.lp", TriggerLoop);
}

void ZxTriggerPanel::onBtnSeqClicked() {
    // enableTriggerPanel can leave this button enabled for any source, so the source is checked
    // again here.
    if (!isSoftware(currentSource())) return;
    toggleRun(*m_sequence, "IDD_CAMERATRIGGER.sq", TriggerSequence);
}

int ZxTriggerPanel::currentSource() const {
    return sourceAt(m_source->currentIndex());
}

// Turns a list position into the camera's number. A position without an item, such as -1 in an
// empty list, has no data and gives -1, so it is not mistaken for source 0.
int ZxTriggerPanel::sourceAt(int item) const {
    const QVariant source = m_source->itemData(item);
    return source.isValid() ? source.toInt() : -1;
}

// With I/O lines, source 4 closes both the time boxes and the count, source 3 closes only the
// count, and the others leave both open. The three run buttons open for the software source alone.
// The signal goes out last, when the controls already fit the new source.
void ZxTriggerPanel::onTriggerSourceChanged(int item) {
    const int index = sourceAt(item);
    const bool software = isSoftware(index);
    m_single->setEnabled(software);
    m_loop->setEnabled(software);
    m_sequence->setEnabled(software);
    const bool timesUsed = !(m_ioLines && index == kPwmSource);
    if (timesUsed)
        enableTriggerTimeSpinbox(m_maxTriggerTime);
    else
        enableTimeBoxes(false);
    m_count->setEnabled(timesUsed && !(m_ioLines && index == kCounterSource));
    emit triggerSourceChange(index);
}

// ---- the unit rule -------------------------------------------------------------

void ZxTriggerPanel::enableTimeBoxes(bool on) {
    for (QSpinBox* box : m_timeBoxes) box->setEnabled(on);
}

// Units above the largest one the maximum reaches are locked. With 2000000 microseconds, hours and
// minutes are 0 and get disabled, while seconds, milliseconds and microseconds stay open. All
// boxes are enabled first, so a larger maximum reopens those that a smaller one had closed.
void ZxTriggerPanel::enableTriggerTimeSpinbox(qint64 maxMicroseconds) {
    enableTimeBoxes(true);
    const auto parts = splitTime(maxMicroseconds);
    // Stops at the first part that is not zero, so a zero further down, such as the milliseconds
    // of an even 2 s, does not lock its box.
    for (int unit = 0; unit < TimeUnitCount && parts[unit] == 0; ++unit)
        m_timeBoxes[unit]->setEnabled(false);
}
