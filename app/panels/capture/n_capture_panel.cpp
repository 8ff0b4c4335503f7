/*
 * Nests the inherited button row and resolution grid in one vertical box and hands that box to
 * setGroupBoxLayout.
 */
#include "panels/capture/n_capture_panel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/build_constants.h"
#include "common/map_loader.h"

namespace {

constexpr int kGridSpacing = 10;
constexpr int kComboColumns = 5;
constexpr int kBoxMargin = 5;

}  // namespace

ZxNCapturePanel::ZxNCapturePanel(QWidget* parent) : ZxCapturePanel(parent) {
    // Called from this constructor because virtual calls made while a base class is being
    // constructed would not reach the overrides below.
    initPanel();
}

void ZxNCapturePanel::initNavBar() {
    makeNavBar(QStringLiteral(":/images/res.png"), g_ml->value("ids_capres"));
}

void ZxNCapturePanel::initGroupBox() {
    QHBoxLayout* buttons = makeButtonRow();
    auto* grid = new QGridLayout;
    grid->setSpacing(kGridSpacing);
    makeResolutionRows(*grid, 0, kComboColumns);
    auto* box = new QVBoxLayout;
    box->setContentsMargins(kBoxMargin, kBoxMargin, kBoxMargin, kBoxMargin);
    box->setSpacing(0);
    box->addLayout(buttons);
    box->addLayout(grid);
    setGroupBoxLayout(box);
}
