/*
 * Builds one radio button per colour mode from a table and uses the mode itself as the button's id
 * in an exclusive group. The group is the only record of the current mode: setters check a button,
 * getters and the click report read the group. Clicks are forwarded through the clicked signal,
 * which setChecked does not raise, so setting a mode from code reports nothing.
 */
#include "panels/chroma_panel.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include "common/build_constants.h"
#include "common/map_loader.h"

namespace {

struct ModeButton {
    ZxChromaPanel::Mode mode;
    const char* textId;
};

const ModeButton kModeButtons[] = {
    {ZxChromaPanel::Colour, "IDD_CAMERAMODE.color"},
    {ZxChromaPanel::Grey, "IDD_CAMERAMODE.gray"},
    {ZxChromaPanel::Negative, "IDD_CAMERAMODE.neg"},
};

}  // namespace

ZxChromaPanel::ZxChromaPanel(QWidget* parent, bool withNegative)
    : ZxPanel(), m_withNegative(withNegative) {
    // The base gets no parent; the pointer is only stored.
    m_keptParent = parent;
    initPanel();
}

void ZxChromaPanel::initNavBar() {
    makeNavBar(QStringLiteral(":/images/mode.png"), g_ml->value("ids_colorgray"));
}

void ZxChromaPanel::initGroupBox() {
    auto* box = new QVBoxLayout;
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    QRadioButton* negative = nullptr;
    for (const ModeButton& entry : kModeButtons) {
        auto* button = new QRadioButton(g_ml->value(entry.textId));
        m_group->addButton(button, entry.mode);
        connect(button, &QRadioButton::clicked, this, &ZxChromaPanel::onButtonClicked);
        if (entry.mode == Negative && !m_withNegative)
            negative = button;
        else
            box->addWidget(button);
    }
    m_group->button(Colour)->setChecked(true);
    setGroupBoxLayout(box);
    // Kept in the group, so the code stays known, but never shown.
    if (negative) {
        // A widget outside the layout has no parent yet; the group box becomes its owner, and the
        // explicit hide keeps it unseen when the box is shown.
        negative->setParent(groupBox());
        negative->hide();
    }
}

bool ZxChromaPanel::IsPolyMode() const {
    return m_group->button(Colour)->isChecked();
}

void ZxChromaPanel::setColorModeChecked(bool colour) {
    m_group->button(colour ? Colour : Grey)->setChecked(true);
}

void ZxChromaPanel::setColorMode(int code) {
    // An unknown code such as 7 becomes Colour, so button() is never asked for an id it lacks.
    const int mode = (code == Negative || code == Grey) ? code : Colour;
    m_group->button(mode)->setChecked(true);
}

void ZxChromaPanel::onButtonClicked() {
    emit clickedColorMode(m_group->checkedId(), IsPolyMode());
}
