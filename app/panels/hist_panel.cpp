#include "panels/hist_panel.h"

#include <QVBoxLayout>

#include "shell/build_constants.h"
#include "shell/map_loader.h"

namespace {

constexpr int kHistPanelCode = 9;

}  // namespace

ZxHistPanel::ZxHistPanel(QWidget* parent)
    : ZxPanel(g_ml->value("ids_histogram"), QStringLiteral(":/images/hist.svg"), parent) {
    body()->addSpacing(80);
}

bool ZxHistPanel::wantsHistogram() const {
    return groupBoxShown() && isVisibleTo(window());
}

void ZxHistPanel::announceStatus() {
    emit histPanelHideStatusChanged(kHistPanelCode);
}

void ZxHistPanel::hideStatusChanged() {
    announceStatus();
}
