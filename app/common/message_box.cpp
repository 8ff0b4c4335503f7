/*
 * Builds a modal box from a text and a set of button flags, and reports which button ended it. The
 * constructor walks a fixed table, creating a button for each flag present, and each button
 * carries its own flag. One slot serves them all: it reads the flag from the sender, stores it as
 * the result and accepts the dialog, after which display() returns it.
 */
#include "common/message_box.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "common/build_constants.h"
#include "common/map_loader.h"

namespace {

// Ties a flag to the id of its label in the translation table; a flag without an entry here
// produces no button.
struct ButtonSpec {
    unsigned flag;
    const char* textId;
};

// The order in which present buttons appear, left to right.
constexpr ButtonSpec kButtonOrder[] = {
    {MsgYes, "ids_yes"},
    {MsgNo, "ids_no"},
    {MsgYesToAll, "IDD_PROMTSAVE.yes"},
    {MsgNoToAll, "IDD_PROMTSAVE.no"},
    {MsgContinue, "IDD_SFT.con"},
    {MsgCancel, "ids_cancel"},
    {MsgOk, "ids_ok"},
    {MsgChooseAgain, "IDD_SFT.res"},
};

QLabel* makeTextLabel(const QString& text) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setMinimumWidth(320);
    label->setAlignment(Qt::AlignJustify | Qt::AlignVCenter);
    label->setContentsMargins(4, 0, 4, 4);
    label->setIndent(2);
    return label;
}

QFrame* makeSeparator() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setContentsMargins(4, 4, 4, 4);
    return line;
}

}  // namespace

ZxMessageButton::ZxMessageButton(unsigned flag, const QString& text, QWidget* parent)
    : QPushButton(text, parent), m_flag(flag) {
    setMinimumWidth(80);
}

ZxMessageBox::ZxMessageBox(QWidget* parent, QString text, unsigned buttons, unsigned defaultButton)
    : QDialog(parent), m_defaultButton(defaultButton), m_buttonRow(new QHBoxLayout) {
    setWindowTitle(QString::fromLatin1(get__APP_NAME()));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint &
                   ~Qt::WindowMaximizeButtonHint);

    auto* textRow = new QHBoxLayout;
    textRow->addWidget(makeTextLabel(text));

    m_buttonRow->setContentsMargins(0, 0, 0, 0);
    // The stretch goes in before the buttons, which pushes them to the right edge.
    m_buttonRow->addStretch();
    // Needs m_buttonRow and m_defaultButton, both already set in the initializer list.
    initHandleBtns(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 4);
    layout->setSpacing(4);
    layout->addLayout(textRow);
    layout->addStretch();
    layout->addWidget(makeSeparator());
    layout->addLayout(m_buttonRow);
    // Comes last because the size hint depends on the finished layout; the box cannot be resized
    // afterwards.
    setFixedSize(sizeHint());
}

unsigned ZxMessageBox::display() {
    // Resets the answer so that a box shown twice does not start from the earlier press.
    m_result = MsgCancel;
    // Escape or the window's close button rejects the dialog, which counts as cancel.
    return exec() == QDialog::Accepted ? m_result : MsgCancel;
}

void ZxMessageBox::initHandleBtns(const unsigned& buttons) {
    // The table decides the order, not the flag values: 67 (64 + 2 + 1) gives Yes, No, Cancel.
    for (const ButtonSpec& spec : kButtonOrder)
        if (buttons & spec.flag) addHandleBtns(spec.flag, g_ml->value(spec.textId));
}

void ZxMessageBox::addHandleBtns(unsigned flag, QString text) {
    auto* button = new ZxMessageButton(flag, text, this);
    // Return presses the default button only; no other becomes default on focus.
    button->setAutoDefault(flag == m_defaultButton);
    button->setDefault(flag == m_defaultButton);
    connect(button, &QPushButton::clicked, this, &ZxMessageBox::messageBtnClicked);
    m_buttonRow->addWidget(button);
}

void ZxMessageBox::messageBtnClicked() {
    auto* button = qobject_cast<ZxMessageButton*>(sender());
    // Without a signal from one of the box's own buttons there is no flag to report, so the box
    // stays open.
    if (!button) return;
    m_result = button->flag();
    accept();
}
