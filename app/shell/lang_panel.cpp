/*
 * Builds one radio button per row of g_langarr and converts between the checked button and a
 * language code. A button's place in m_langButtons is its row in the table, so buttons must be
 * appended in table order. The panel stores no code of its own.
 */
#include "shell/lang_panel.h"

#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>
#include <iterator>

#include "common/build_constants.h"
#include "common/language_table.h"
#include "common/map_loader.h"

ZxLangPanel::ZxLangPanel(QWidget* parent) : QWidget(parent) {
    auto* group = new QGroupBox;
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->setContentsMargins(10, 5, 10, 5);
    // Siblings in one group box: at most one of them is checked.
    for (int row = 0; row < static_cast<int>(std::size(g_langarr)); ++row) {
        auto* button = new QRadioButton(languageDisplayName(row), group);
        groupLayout->addWidget(button);
        m_langButtons.append(button);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    // Uses g_ml unchecked, so the translation table must exist before this panel is built.
    layout->addWidget(new QLabel(g_ml->value("ids_miscte")));
    layout->addWidget(group);
    layout->addStretch();
}

void ZxLangPanel::setLanguage(const QString& code) {
    for (int row = 0; row < m_langButtons.size(); ++row) {
        // The comparison is exact, including case, and the first matching row wins.
        if (code != QLatin1String(g_langarr[row].code)) continue;
        m_langButtons[row]->setChecked(true);
        return;
    }
}

QString ZxLangPanel::getLanguage() const {
    for (int row = 0; row < m_langButtons.size(); ++row)
        if (m_langButtons[row]->isChecked()) return QLatin1String(g_langarr[row].code);
    return QString();
}
