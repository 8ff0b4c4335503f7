/*
 * Lets the user type an exposure time split over hour, minute, second and millisecond boxes. The
 * constructor creates all four boxes, fills them from the current time and then shows only those
 * the maximum needs. Splitting and adding up are done in microseconds, while the range and curTime
 * stay in the caller's unit, milliseconds or microseconds. onAccepted() adds the boxes up again
 * and closes the dialog only when the total lies in the range, so curTime counts as a result only
 * after acceptance.
 */
#include "panels/exposure/exp_time_edit_dialog.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

#include "common/build_constants.h"
#include "common/map_loader.h"
#include "common/message_box.h"
#include "common/printf_text.h"
#include "common/time_units.h"
#include "panels/exposure/exp_time_text.h"

namespace {

constexpr int kBoxWidth = 100;
constexpr int kGridSpacing = 5;
constexpr int kGroupSpacing = 20;
// 64-bit, because the hours box goes up to 24 and 24 hours are 86,400,000,000 microseconds, more
// than 32 bits hold.
constexpr long long kMicrosPerHour = 3600000000LL;
constexpr long long kMicrosPerMinute = 60000000LL;
constexpr long long kMicrosPerSecond = 1000000LL;

const char* const kUnitLabels[] = {"(h)", "(min)", "(s)", "(ms)"};

struct Place {
    int row, column;
};
struct BoxPlace {
    int unit;
    Place box, label;
};
// Per leading unit of the maximum: the boxes shown, with their unit labels.
struct Arrangement {
    int count;
    BoxPlace places[4];
};
// Indexed by Split::leadingUnit(), so the order must stay hours, minutes, seconds, milliseconds.
// The unit in each entry also indexes m_boxes and kUnitLabels.
const Arrangement kArrangements[] = {
    {4, {{0, {0, 0}, {0, 1}}, {1, {1, 0}, {1, 1}}, {2, {2, 0}, {2, 1}}, {3, {3, 0}, {3, 1}}}},
    {3, {{1, {0, 0}, {1, 0}}, {2, {0, 1}, {1, 1}}, {3, {0, 2}, {1, 2}}}},
    {2, {{2, {0, 0}, {1, 0}}, {3, {0, 1}, {1, 1}}}},
    {1, {{3, {0, 0}, {0, 1}}}},
};

struct Split {
    unsigned hours = 0, minutes = 0, seconds = 0, milliseconds = 0, microseconds = 0;
    // The largest unit that is not zero, as an index from 0 for hours to 3 for milliseconds. Zero,
    // or a time below a millisecond, also gives 3.
    int leadingUnit() const { return hours ? 0 : minutes ? 1 : seconds ? 2 : 3; }
};

Split split(unsigned long long microseconds) {
    Split s;
    formatTime(microseconds, s.hours, s.minutes, s.seconds, s.milliseconds, s.microseconds);
    return s;
}

}  // namespace

ZxExpTimeEditDialog::ZxExpTimeEditDialog(qint64 time, qint64 min, qint64 max, bool inMilliseconds,
                                         QWidget* parent)
    : QDialog(parent), curTime(time), m_min(min), m_max(max), m_inMilliseconds(inMilliseconds) {
    setWindowTitle(g_ml->value("ids_expti"));
    setWindowFlags(
        (windowFlags() & ~Qt::WindowContextHelpButtonHint & ~Qt::WindowMaximizeButtonHint) |
        Qt::WindowStaysOnTopHint);
    m_minText = exactText(min);
    m_maxText = exactText(max);
    // The boxes must exist before they are filled and placed, since both steps go through m_boxes.
    makeBoxes();
    // A time outside the range would put part of itself in a box that the
    // maximum leaves hidden, and no OK could ever be accepted.
    fillBoxes(qMax(m_min, qMin(m_max, time)));
    arrange(placeBoxes());
}

unsigned long long ZxExpTimeEditDialog::toMicroseconds(qint64 time) const {
    // A negative time would turn into a huge number when converted to unsigned, so it counts as
    // zero.
    if (time <= 0) return 0;
    const auto value = static_cast<unsigned long long>(time);
    return m_inMilliseconds ? value * 1000ULL : value;
}

QString ZxExpTimeEditDialog::getExactTime(unsigned time) const {
    return exactText(static_cast<qint64>(time));
}

QString ZxExpTimeEditDialog::exactText(qint64 time) const {
    return exactTimeText(toMicroseconds(time));
}

void ZxExpTimeEditDialog::makeBoxes() {
    m_hours = new QSpinBox(this);
    m_hours->setRange(0, 24);
    m_minutes = new QSpinBox(this);
    m_minutes->setRange(0, 59);
    m_seconds = new QSpinBox(this);
    m_seconds->setRange(0, 59);
    m_milliseconds = new QDoubleSpinBox(this);
    m_milliseconds->setRange(0, 1000);
    m_milliseconds->setSingleStep(0.01);
    m_milliseconds->setDecimals(2);
    m_boxes = {m_hours, m_minutes, m_seconds, m_milliseconds};
    for (QAbstractSpinBox* box : m_boxes) {
        box->setFixedWidth(kBoxWidth);
        // Hidden until placeBoxes() picks the ones to show; a box left hidden stays at 0 and adds
        // nothing to the total.
        box->hide();
    }
}

void ZxExpTimeEditDialog::fillBoxes(qint64 time) {
    const Split s = split(toMicroseconds(time));
    const int leading = s.leadingUnit();
    // Units above the leading one are zero and keep the box's initial 0.
    if (leading <= Hours) m_hours->setValue(static_cast<int>(s.hours));
    if (leading <= Minutes) m_minutes->setValue(static_cast<int>(s.minutes));
    if (leading <= Seconds) m_seconds->setValue(static_cast<int>(s.seconds));
    // The microseconds appear as a fraction only when milliseconds lead: 2 ms and 500 microseconds
    // read 2.50. With a larger unit leading, whole milliseconds are shown.
    m_milliseconds->setValue(leading == Milliseconds ? s.milliseconds + s.microseconds / 1000.0
                                                     : s.milliseconds);
    // Puts the cursor in the largest unit in use with its number selected, so typing replaces it.
    m_boxes[leading]->setFocus();
    m_boxes[leading]->selectAll();
}

QGridLayout* ZxExpTimeEditDialog::placeBoxes() {
    auto* grid = new QGridLayout;
    grid->setSpacing(kGridSpacing);
    // The maximum decides, not the current time, so every time in the range can be typed. A
    // maximum of 90 seconds splits into 1 minute and 30 seconds, leads with minutes and shows the
    // minute, second and millisecond boxes.
    const Arrangement& arrangement = kArrangements[split(toMicroseconds(m_max)).leadingUnit()];
    for (int i = 0; i < arrangement.count; ++i) {
        const BoxPlace& place = arrangement.places[i];
        QAbstractSpinBox* box = m_boxes[place.unit];
        grid->addWidget(box, place.box.row, place.box.column);
        grid->addWidget(new QLabel(QString::fromLatin1(kUnitLabels[place.unit])), place.label.row,
                        place.label.column);
        box->show();
    }
    return grid;
}

void ZxExpTimeEditDialog::arrange(QGridLayout* boxes) {
    auto* rangeRow = new QHBoxLayout;
    rangeRow->addWidget(new QLabel(g_ml->value("ids_range") + QLatin1Char(':')));
    rangeRow->addStretch();
    rangeRow->addWidget(
        new QLabel(QLatin1Char('[') + m_minText + QLatin1Char(',') + m_maxText + QLatin1Char(']')));
    auto* boxRow = new QHBoxLayout;
    boxRow->addStretch();
    boxRow->addLayout(boxes);
    auto* group = new QGroupBox;
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->setSpacing(kGroupSpacing);
    groupLayout->addLayout(rangeRow);
    groupLayout->addLayout(boxRow);

    auto* cancel = new QPushButton(g_ml->value("ids_cancel"));
    // Cancel would otherwise be the first auto-default button, and Enter in a box would trigger it
    // instead of OK.
    cancel->setAutoDefault(false);
    auto* ok = new QPushButton(g_ml->value("ids_ok"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    connect(ok, &QPushButton::released, this, &ZxExpTimeEditDialog::onAccepted);
    connect(cancel, &QPushButton::released, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    // Has to come last, as the size hint depends on everything already in the layout.
    setFixedSize(sizeHint());
}

void ZxExpTimeEditDialog::onAccepted() {
    // The box shows hundredths of a millisecond: the nearest microsecond is
    // the time typed, where truncating could fall one short of it.
    const long long whole = m_hours->value() * kMicrosPerHour +
                            m_minutes->value() * kMicrosPerMinute +
                            m_seconds->value() * kMicrosPerSecond;
    long long total = whole + std::llround(m_milliseconds->value() * 1000.0);
    // Back to the caller's unit, dropping the fraction: 1 min, 2 s and 3.45 ms make 62,003,450
    // microseconds, or 62,003 in milliseconds. The limits are in that unit too, so this must
    // precede the comparison.
    if (m_inMilliseconds) total /= 1000;
    curTime = total;
    if (total >= m_min && total <= m_max) {
        accept();
        return;
    }
    const QString message =
        formatTranslated(g_ml->value("ids_exptimeoutofrange"), {m_minText, m_maxText});
    // accept() has not been called, so the dialog stays open with the typed numbers for another
    // try.
    ZxMessageBox(this, message, MsgOk, MsgOk).display();
}
