/*
 * Lays out a plain-text editor above a cancel and an ok button. The text goes in through the
 * constructor or setTextString and comes out through getTextString, which onAccept also reads to
 * choose between accept and reject. The widgets start without a parent and get one when the
 * layouts are attached to the dialog.
 */
#include "measure/text_edit_dialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "measure/shapes/measure_env.h"

TextEditDialog::TextEditDialog(QString text, QWidget* parent)
    : QDialog(parent), m_textEdit(new QTextEdit), m_ok(new QPushButton), m_cancel(new QPushButton) {
    setWindowTitle(measureEnv().measureText("ids_text"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint &
                   ~Qt::WindowMaximizeButtonHint);
    auto* group = new QGroupBox;
    auto* groupLayout = new QVBoxLayout(group);
    m_textEdit->setMaximumHeight(80);
    m_textEdit->setMinimumWidth(120);
    m_textEdit->setLineWrapMode(QTextEdit::NoWrap);
    m_textEdit->setPlainText(text);
    groupLayout->addWidget(m_textEdit);
    m_cancel->setText(measureEnv().measureText("ids_cancel"));
    // Keeps Return from pressing cancel, as a push button in a dialog is otherwise auto-default.
    m_cancel->setAutoDefault(false);
    m_ok->setText(measureEnv().measureText("ids_ok"));
    connect(m_cancel, &QPushButton::released, this, &QDialog::reject);
    connect(m_ok, &QPushButton::released, this, &TextEditDialog::onAccept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    // Read after the layout is filled, because the hint comes from its contents.
    setFixedSize(sizeHint());
    group->setFocus();
}

QString TextEditDialog::getTextString() const {
    return m_textEdit->toPlainText();
}

void TextEditDialog::setTextString(const QString& text) {
    m_textEdit->setPlainText(text);
}

void TextEditDialog::onAccept() {
    // Text is not trimmed: a single space or line break still counts as text and is accepted.
    if (getTextString().isEmpty())
        reject();
    else
        accept();
}
