/*
 * Supplies the controls and setters that the capture variants share. The constructor makes no
 * widgets: a variant calls makeButtonRow and makeResolutionRows, which fill the member pointers
 * and connect the widgets to this class's signals. Until then the pointers are null, so the
 * setters test them and do nothing. User actions leave as signals; the panel itself neither
 * captures nor switches a resolution.
 */
#include "panels/capture/capture_panel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QMetaType>
#include <QPushButton>

#include "common/build_constants.h"
#include "common/map_loader.h"

namespace {

constexpr int kButtonIconSize = 45;
constexpr int kButtonSpacing = 5;
const char* const kRecordStartIcon = ":/images/record_start.png";
const char* const kRecordStopIcon = ":/images/record_stop.png";

// `text` is a key into the text table, not the caption. The button starts disabled, so neither a
// click nor the shortcut works until enableUI turns it on.
QPushButton* makeIconButton(const char* icon, const char* text, const QKeySequence& shortcut,
                            QWidget* owner) {
    auto* button = new QPushButton(QIcon(QString::fromLatin1(icon)), g_ml->value(text), owner);
    button->setEnabled(false);
    button->setFixedHeight(ICONBUTTONHEIGHT);
    button->setIconSize(QSize(DpiScale(kButtonIconSize), DpiScale(kButtonIconSize)));
    button->setShortcut(shortcut);
    return button;
}

QLabel* makeCaption(const QString& text) {
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

}  // namespace

ZxCapturePanel::ZxCapturePanel(QWidget* parent) : ZxPanel() {
    // Kept in a member instead of passed to the base class; makeButtonRow hands it to the buttons
    // as their first owner.
    m_keptParent = parent;
    // The trigger action also crosses queued connections.
    qRegisterMetaType<eTriggerType>("eTriggerType");
}

QHBoxLayout* ZxCapturePanel::makeButtonRow() {
    m_btnCapture =
        makeIconButton(":/images/capture.png", "ids_snap", QKeySequence(Qt::Key_F8), m_keptParent);
    m_btnRecord =
        makeIconButton(kRecordStartIcon, "ids_reco", QKeySequence(Qt::Key_F9), m_keptParent);
    // Signal to signal: the click is relayed without a slot in between.
    connect(m_btnCapture, &QPushButton::clicked, this, &ZxCapturePanel::clickedBtnCapture);
    connect(m_btnRecord, &QPushButton::clicked, this, &ZxCapturePanel::clickedBtnRecord);
    auto* row = new QHBoxLayout;
    row->setSpacing(kButtonSpacing);
    row->addWidget(m_btnCapture);
    row->addWidget(m_btnRecord);
    return row;
}

// With firstRow 2 and comboColumns 3, preview takes row 2 and snapshot row 3, with captions in
// column 0 and combos across columns 1 to 3.
void ZxCapturePanel::makeResolutionRows(QGridLayout& grid, int firstRow, int comboColumns) {
    m_prevRes = new QComboBox;
    m_snapRes = new QComboBox;
    grid.addWidget(makeCaption(g_ml->value("IDD_CAMERATRIGGER.live")), firstRow, 0);
    grid.addWidget(m_prevRes, firstRow, 1, 1, comboColumns);
    // The text is shared with the capture button, so the colon is added here.
    grid.addWidget(makeCaption(g_ml->value("ids_snap") + QLatin1Char(':')), firstRow + 1, 0);
    grid.addWidget(m_snapRes, firstRow + 1, 1, 1, comboColumns);
    // Connected while the combos are empty, so the first item added later moves the index from -1
    // to 0 and is reported like a user's choice.
    connect(m_prevRes, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ZxCapturePanel::curPrevResIndexChanged);
    connect(m_snapRes, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ZxCapturePanel::curSnapResIndexChanged);
}

void ZxCapturePanel::enableUI(int kind, bool on) {
    QWidget* target = nullptr;
    switch (kind) {
        case UiCapture:
            target = m_btnCapture;
            break;
        case UiRecord:
            target = m_btnRecord;
            break;
        case UiSnapRes:
            target = m_snapRes;
            break;
        case UiPreviewRes:
            target = m_prevRes;
            break;
        default:
            break;
    }
    // Null for an unknown kind as well as for a control the variant did not build; both are
    // ignored.
    if (target) target->setEnabled(on);
}

void ZxCapturePanel::clearComBox() {
    // Clearing a filled combo moves its index to -1, which goes out through the index signal, so
    // listeners must expect -1.
    if (m_prevRes) m_prevRes->clear();
    if (m_snapRes) m_snapRes->clear();
}

void ZxCapturePanel::appendPreviewRes(const QString& text) {
    if (m_prevRes) m_prevRes->addItem(text, -1);
}

void ZxCapturePanel::appendSnapRes(const QString& text) {
    if (m_snapRes) m_snapRes->addItem(text, -1);
}

void ZxCapturePanel::setPreviewBoxIndex(int index) {
    // Setting the index the combo already has sends no signal; -1 leaves it without a selection.
    if (m_prevRes) m_prevRes->setCurrentIndex(index);
}

void ZxCapturePanel::setSnapBoxIndex(int index) {
    if (m_snapRes) m_snapRes->setCurrentIndex(index);
}

// Changes the look alone. A click arrives as clickedBtnRecord in both states, so the listener has
// to know whether it means start or stop.
void ZxCapturePanel::setRecordState(bool recording) {
    if (!m_btnRecord) return;
    m_btnRecord->setIcon(
        QIcon(QString::fromLatin1(recording ? kRecordStopIcon : kRecordStartIcon)));
    m_btnRecord->setText(g_ml->value(recording ? "ids_stop" : "ids_reco"));
    // A new text takes the button's shortcut away.
    m_btnRecord->setShortcut(QKeySequence(Qt::Key_F9));
}
