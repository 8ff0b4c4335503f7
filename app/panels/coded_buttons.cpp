/*
 * Keeps a list of code and button pairs and answers every question by walking it in the order of
 * adding. The checked state lives in the buttons alone, so there is no second copy to keep in
 * step.
 */
#include "panels/coded_buttons.h"

#include <QAbstractButton>
#include <QRadioButton>
#include <QVBoxLayout>

// The pointer is stored without taking ownership, so the button must outlive its use here. If a
// code is added twice, button() finds the first.
void CodedButtons::add(int code, QAbstractButton* button) {
    m_entries.append({code, button});
}

QVBoxLayout* CodedButtons::addRadios(const QVector<Choice>& choices, QObject* context,
                                     const std::function<void(bool)>& clicked) {
    // The radios get their common parent, and with it their exclusiveness, once this layout is
    // installed on a widget.
    auto* box = new QVBoxLayout;
    for (const Choice& choice : choices) {
        auto* radio = new QRadioButton(choice.text);
        add(choice.code, radio);
        QObject::connect(radio, &QRadioButton::clicked, context, clicked);
        box->addWidget(radio);
    }
    return box;
}

int CodedButtons::checkedCode() const {
    for (const Entry& entry : m_entries)
        if (entry.button->isChecked()) return entry.code;
    return -1;
}

QAbstractButton* CodedButtons::button(int code) const {
    for (const Entry& entry : m_entries)
        if (entry.code == code) return entry.button;
    return nullptr;
}

bool CodedButtons::check(int code, bool checked) {
    QAbstractButton* chosen = button(code);
    if (!chosen) return false;
    // The chosen one first: exclusive radio buttons refuse to clear the
    // checked one, and the others' states then settle it.
    chosen->setChecked(checked);
    for (const Entry& entry : m_entries)
        if (entry.button != chosen) entry.button->setChecked(!checked);
    return true;
}
