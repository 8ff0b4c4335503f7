/*
 * Builds a two-tab dialog: one tab picks a show mode and the naming settings for saved images, the
 * other edits an IOParam record. Values enter through setParams and setIOParam; the I/O lists and
 * boxes are gathered back into the record when OK runs onAccept, whereas the show mode changes at
 * the click itself. On the I/O page control cascades: the line sets the direction, the direction
 * sets which controls are usable, and the output mode refines that for the strobe and user-value
 * controls. List positions serve as stored values, so the order of list items matters.
 */
#include "panels/capture/trigger_option_dlg.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <initializer_list>

#include "common/build_constants.h"
#include "common/dialog_buttons.h"
#include "common/map_loader.h"
#include "panels/capture/save_panel.h"

namespace {

// Positions in the line list built by makeIoPage, so the two must change together. The first two
// lines share their values with kGpioInput and kGpioOutput, which setLineSelect relies on when it
// passes a line on as a direction.
constexpr int kLineIsoIn = 0;
constexpr int kLineIsoOut = 1;
constexpr int kLineGpio0 = 2;
constexpr int kGpioInput = 0;
constexpr int kGpioOutput = 1;
constexpr int kMaxDelay = 15000000;
constexpr int kMaxDebouncer = 20000;

const char* const kTabStyle =
    "QTabBar::tab{background-color:white; color:black;}QTabBar:tab:selected{background-color:"
    "qlineargradient(spread:pad,x1:0,y1:0,x2:0,y2:1,stop:0 rgb(64, 132, 235),stop:1 rgb(20, 94, "
    "205));}";

// Each item's index is its place in itemIds, and onAccept stores that index as the setting, so
// reordering the ids changes what goes into the record. The first item added becomes the current
// one, so a new list starts at index 0. The list has no parent until a layout takes it.
QComboBox* makeCombo(std::initializer_list<const char*> itemIds) {
    auto* combo = new QComboBox;
    for (const char* id : itemIds) combo->addItem(g_ml->value(id));
    return combo;
}

// The range also bounds what setIOParam can show: the box clamps a value beyond it, so a delay of
// 20000000 shows as 15000000 and OK stores it that way.
QSpinBox* makeBox(int low, int high) {
    auto* box = new QSpinBox;
    box->setRange(low, high);
    return box;
}

// For 0, 20000 and a unit this gives "[0,20000]" followed by the text of ids_us. Callers pass the
// limits they gave makeBox, so label and box must be changed together.
QString rangeText(int low, int high, bool withUnit) {
    QString text = QStringLiteral("[%1,%2]").arg(low).arg(high);
    if (withUnit) text += g_ml->value("ids_us");
    return text;
}

}  // namespace

// CustomizeWindowHint drops the default window decorations, so the title and the close button have
// to be asked for by name.
ZxTriggerOptionDlg::ZxTriggerOptionDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setWindowTitle(g_ml->value("ids_extrigger"));
    m_tabs = new QTabWidget;
    m_tabs->setStyleSheet(QLatin1String(kTabStyle));
    m_tabs->addTab(makeSequencePage(), g_ml->value("ids_ioctrlop"));
    // The pointer is kept because setIOSupp takes this page out and puts the same one back.
    // m_ioSupported starts as true to match the tab added here.
    m_ioPage = makeIoPage();
    m_tabs->addTab(m_ioPage, g_ml->value("ids_ioctrl"));

    const CancelOkRow buttons = makeCancelOkRow(*this);
    connect(buttons.ok, &QPushButton::released, this, &ZxTriggerOptionDlg::onAccept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(buttons.row);
    // Needs the buttons and the save panel made by makeSequencePage, and leaves that panel
    // disabled until the save mode is chosen.
    setTriggerShowMode(TriggerShowLive);
    // Taken while both tabs are present, so removing the I/O tab later does not change the
    // dialog's size.
    setFixedSize(sizeHint());
}

// Button ids equal the mode numbers, so a clicked id can be cast straight to eTriggerShowMode.
// Modes below TriggerShowSave go into the outer layout; the save mode shares the tighter inner one
// with the save panel, so the button and its settings read as one group.
QWidget* ZxTriggerOptionDlg::makeSequencePage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setSpacing(10);
    auto* saveBox = new QVBoxLayout;
    saveBox->setSpacing(5);
    m_modes = new QButtonGroup(this);
    const char* const modeTextIds[] = {"IDD_AUTO.sv", "IDD_AUTO.sw", "IDD_AUTO.sd"};
    for (int mode = 0; mode < 3; ++mode) {
        auto* button = new QRadioButton(g_ml->value(modeTextIds[mode]));
        m_modes->addButton(button, mode);
        if (mode < TriggerShowSave)
            layout->addWidget(button);
        else
            saveBox->addWidget(button);
    }
    m_savePanel = new ZxSavePanel(false);
    saveBox->addWidget(m_savePanel);
    layout->addLayout(saveBox);
    connect(m_modes, &QButtonGroup::idClicked, this, &ZxTriggerOptionDlg::onTriggerModeClicked);
    return page;
}

// Fills m_io, lays the controls out, sets the starting state and only then connects the lists, so
// no list slot runs while the page is half built. m_io must be complete before setGpioMode, which
// works through its pointers.
QWidget* ZxTriggerOptionDlg::makeIoPage() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(15);
    grid->setContentsMargins(10, 10, 10, 10);
    IoControls& io = m_io;
    io.line = makeCombo({"ids_ioctrlii", "ids_ioctrlio", "ids_ioctrlg0", "ids_ioctrlg1"});
    io.outputMode = makeCombo({"ids_ioctrlft", "ids_ioctrlea", "ids_ioctrlsb", "ids_ioctrluo",
                               "ids_ioctrlct", "ids_ioctrlto"});
    io.gpioMode = makeCombo({"ids_ioctrlip", "ids_ioctrlop"});
    io.triggerDelay = makeBox(0, kMaxDelay);
    io.lineType = new QLabel;
    io.strobeDelayMode = makeCombo({"ids_ioctrlpd", "ids_ioctrldl"});
    io.debouncer = makeBox(0, kMaxDebouncer);
    io.strobeDelay = makeBox(0, kMaxDelay);
    io.activation = makeCombo({"ids_ioctrlpo", "ids_ioctrlne", "ids_ioctrlhl", "ids_ioctrlll"});
    io.strobeDuration = makeBox(0, kMaxDelay);
    io.inverter = makeCombo({"ids_no", "ids_yes"});
    io.userValue = new QSpinBox;  // the box's own range, 0 to 99
    // These two lists have fewer items than the line list: ids_ioctrlg0 is index 1 here but 2
    // there, so an index from one must not be used for the other.
    io.counterSource = makeCombo({"ids_ioctrlii", "ids_ioctrlg0", "ids_ioctrlg1"});
    io.pwmSource = makeCombo({"ids_ioctrlii", "ids_ioctrlg0", "ids_ioctrlg1"});
    io.counterValue = makeBox(1, 1023);
    io.counterValue->setValue(1);
    auto* reset = new QPushButton(g_ml->value("ids_reset"));
    connect(reset, &QPushButton::clicked, this, &ZxTriggerOptionDlg::counterReset);

    auto* rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    const QString us = rangeText(0, kMaxDelay, true);
    // One cell a row: a widget, or a label of the text, at (row, column, span).
    struct Cell {
        int row, column, span;
        QWidget* widget;
        QString text;
    };
    // A row has 14 columns: label 3, control 4, label 3, control 4. Where a range text follows a
    // box, the 4 is split into 2 and 2. A null widget gets a label made from the text, so the last
    // cell of row 5 becomes an empty label.
    const Cell cells[] = {
        {0, 0, 3, nullptr, g_ml->value("IDD_IOCONTROL.ls")},
        {0, 3, 4, io.line, {}},
        {0, 7, 3, nullptr, g_ml->value("IDD_IOCONTROL.om")},
        {0, 10, 4, io.outputMode, {}},
        {1, 0, 3, nullptr, g_ml->value("IDD_IOCONTROL.gm")},
        {1, 3, 4, io.gpioMode, {}},
        {1, 7, 3, nullptr, g_ml->value("IDD_IOCONTROL.td")},
        {1, 10, 2, io.triggerDelay, {}},
        {1, 12, 2, nullptr, us},
        {2, 0, 3, nullptr, g_ml->value("ids_format") + QLatin1Char(':')},
        {2, 3, 4, io.lineType, {}},
        {2, 7, 3, nullptr, g_ml->value("IDD_IOCONTROL.sdt")},
        {2, 10, 4, io.strobeDelayMode, {}},
        {3, 0, 3, nullptr, g_ml->value("IDD_IOCONTROL.dt")},
        {3, 3, 2, io.debouncer, {}},
        {3, 5, 2, nullptr, rangeText(0, kMaxDebouncer, true)},
        {3, 7, 3, nullptr, g_ml->value("IDD_IOCONTROL.sdm")},
        {3, 10, 2, io.strobeDelay, {}},
        {3, 12, 2, nullptr, us},
        {4, 0, 3, nullptr, g_ml->value("IDD_IOCONTROL.ia")},
        {4, 3, 4, io.activation, {}},
        {4, 7, 3, nullptr, g_ml->value("IDD_IOCONTROL.sd")},
        {4, 10, 2, io.strobeDuration, {}},
        {4, 12, 2, nullptr, us},
        {5, 0, 3, nullptr, g_ml->value("IDD_IOCONTROL.oi")},
        {5, 3, 4, io.inverter, {}},
        {5, 7, 3, nullptr, g_ml->value("IDD_IOCONTROL.uv")},
        {5, 10, 2, io.userValue, {}},
        {5, 12, 2, nullptr, {}},
        {6, 0, 14, rule, {}},
        {7, 0, 3, nullptr, g_ml->value("IDD_IOCONTROL.cs")},
        {7, 3, 4, io.counterSource, {}},
        {7, 7, 3, nullptr, g_ml->value("IDD_IOCONTROL.ps")},
        {7, 10, 4, io.pwmSource, {}},
        {8, 0, 3, nullptr, g_ml->value("IDD_IOCONTROL.cv")},
        {8, 3, 2, io.counterValue, {}},
        {8, 5, 2, nullptr, rangeText(1, 1023, false)},
        {8, 7, 3, nullptr, g_ml->value("IDD_IOCONTROL.cr")},
        {8, 10, 4, reset, {}},
    };
    for (const Cell& cell : cells)
        grid->addWidget(cell.widget ? cell.widget : new QLabel(cell.text), cell.row, cell.column, 1,
                        cell.span);

    // From here the state is set to what setLineSelect gives for kLineIsoIn, the line the list
    // starts on. It is set by hand because the list slots are not connected yet and the starting
    // index causes no call.
    io.gpioMode->setEnabled(false);
    setGpioMode(kGpioInput);
    io.lineType->setText(g_ml->value("ids_ioctrloc"));
    io.inverter->setCurrentIndex(0);
    io.debouncer->setValue(m_ioParam.debouncerTimeIso);
    connect(io.line, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ZxTriggerOptionDlg::onLsComboIndexChanged);
    connect(io.gpioMode, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ZxTriggerOptionDlg::onGmComboIndexChanged);
    connect(io.outputMode, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ZxTriggerOptionDlg::onOmComboIndexChanged);
    return page;
}

void ZxTriggerOptionDlg::setTriggerShowMode(const eTriggerShowMode& mode) {
    onTriggerModeClicked(mode);
}

// Serves both user clicks and setTriggerShowMode. The group's idClicked signal follows clicks
// only, so setChecked below does not call back into this slot.
void ZxTriggerOptionDlg::onTriggerModeClicked(int index) {
    QAbstractButton* button = m_modes->button(index);
    if (!button) return;  // a stored mode beyond the three keeps the current one
    m_showMode = static_cast<eTriggerShowMode>(index);
    button->setChecked(true);
    m_savePanel->setEnabled(index == TriggerShowSave);
}

void ZxTriggerOptionDlg::setParams(SSParam params) {
    m_savePanel->setParams(params);
}

SSParam ZxTriggerOptionDlg::getParams() const {
    return m_savePanel->getParams();
}

// removeTab takes the page out without deleting it, so its controls keep their values and can
// still be read and set while the tab is gone. The early return keeps a repeated call from adding
// the page again.
void ZxTriggerOptionDlg::setIOSupp(const bool& supported) {
    if (supported == m_ioSupported) return;
    if (supported)
        m_tabs->addTab(m_ioPage, g_ml->value("ids_ioctrl"));
    else
        m_tabs->removeTab(m_tabs->indexOf(m_ioPage));
    m_ioSupported = supported;
}

bool ZxTriggerOptionDlg::gpio0Selected() const {
    return m_io.line->currentIndex() == kLineGpio0;
}

// The whole record is stored before the boxes are filled, since setLineSelect later takes debounce
// times from it. One box serves two stored times, and the selected line decides which is shown.
void ZxTriggerOptionDlg::setIOParam(const IOParam& params) {
    m_ioParam = params;
    m_io.debouncer->setValue(gpio0Selected() ? params.debouncerTimeG0 : params.debouncerTimeIso);
    m_io.triggerDelay->setValue(params.triggerDelay);
    m_io.strobeDelay->setValue(params.strobeDelayTime);
    m_io.strobeDuration->setValue(params.strobeDuration);
    m_io.userValue->setValue(params.userValue);
    m_io.counterValue->setValue(params.counterValue);
}

// Edits on the I/O page enter m_ioParam only here, so closing the dialog another way leaves
// ioParam() as it was. Disabled controls are read as well. accept() comes last so that whoever
// awaits the result finds the record complete.
void ZxTriggerOptionDlg::onAccept() {
    IOParam& p = m_ioParam;
    p.lineSelect = m_io.line->currentIndex();
    p.gpioMode = m_io.gpioMode->currentIndex();
    p.outputInverter = m_io.inverter->currentIndex();
    p.inputActivation = m_io.activation->currentIndex();
    p.outputMode = m_io.outputMode->currentIndex();
    p.strobeDelayMode = m_io.strobeDelayMode->currentIndex();
    p.counterSource = m_io.counterSource->currentIndex();
    p.pwmSource = m_io.pwmSource->currentIndex();
    (gpio0Selected() ? p.debouncerTimeG0 : p.debouncerTimeIso) = m_io.debouncer->value();
    p.triggerDelay = m_io.triggerDelay->value();
    p.strobeDelayTime = m_io.strobeDelay->value();
    p.strobeDuration = m_io.strobeDuration->value();
    p.userValue = m_io.userValue->value();
    p.counterValue = m_io.counterValue->value();
    accept();
}

void ZxTriggerOptionDlg::onLsComboIndexChanged(int index) {
    setLineSelect(index);
}

void ZxTriggerOptionDlg::onGmComboIndexChanged(int index) {
    setGpioMode(index);
}

void ZxTriggerOptionDlg::onOmComboIndexChanged(int index) {
    setOutputMode(index);
}

void ZxTriggerOptionDlg::setLineSelect(int line) {
    if (line == kLineGpio0) {
        m_io.gpioMode->setEnabled(true);
        setGpioMode(kGpioInput);
        m_io.lineType->setText(QStringLiteral("TTL"));
        m_io.inverter->setCurrentIndex(1);
        m_io.debouncer->setValue(m_ioParam.debouncerTimeG0);
    } else if (line == kLineIsoIn || line == kLineIsoOut) {
        m_io.gpioMode->setEnabled(false);
        setGpioMode(line);
        m_io.lineType->setText(g_ml->value("ids_ioctrloc"));
        m_io.inverter->setCurrentIndex(0);
        m_io.debouncer->setValue(line == kLineIsoIn ? m_ioParam.debouncerTimeIso : 0);
    }
}

void ZxTriggerOptionDlg::setGpioMode(int mode) {
    if (mode == kGpioInput || mode == kGpioOutput) {
        const bool input = mode == kGpioInput;
        m_io.debouncer->setEnabled(input);
        m_io.activation->setEnabled(input);
        m_io.triggerDelay->setEnabled(input);
        m_io.inverter->setEnabled(!input);
        m_io.outputMode->setEnabled(!input);
    }
    // The four controls that depend on the output mode are switched off first, so an input line
    // ends with all of them disabled.
    for (QWidget* widget :
         {static_cast<QWidget*>(m_io.strobeDelayMode), static_cast<QWidget*>(m_io.strobeDelay),
          static_cast<QWidget*>(m_io.strobeDuration), static_cast<QWidget*>(m_io.userValue)})
        widget->setEnabled(false);
    // The flag tested here was set above from the direction, so this step must stay last. For an
    // output in mode 2 it turns the strobe controls back on and leaves the user value off.
    if (m_io.outputMode->isEnabled()) setOutputMode(m_io.outputMode->currentIndex());
}

void ZxTriggerOptionDlg::setOutputMode(int mode) {
    // Rows: strobe controls, user value; the counter output (4) leaves both.
    struct Enabling {
        bool strobe, user;
    };
    static const Enabling kByMode[] = {{false, false}, {false, false}, {true, false},
                                       {false, true},  {false, false}, {true, false}};
    // Keeps the index inside the six rows; a list without a selection would pass -1.
    if (mode < 0 || mode >= 6 || mode == 4) return;
    // Modes 2 and 5 open the three strobe controls, mode 3 only the user value, modes 0 and 1
    // neither.
    const Enabling e = kByMode[mode];
    m_io.strobeDelayMode->setEnabled(e.strobe);
    m_io.strobeDelay->setEnabled(e.strobe);
    m_io.strobeDuration->setEnabled(e.strobe);
    m_io.userValue->setEnabled(e.user);
}
