/*
 * Gives the navigation bar its icon and title; the constructor leaves calling initPanel to derived
 * panels.
 */
#include "panels/capture/oem_capture_panel.h"

#include "common/build_constants.h"
#include "common/map_loader.h"

ZxOemCapturePanel::ZxOemCapturePanel(QWidget* owner) : ZxCapturePanel(owner) {}

void ZxOemCapturePanel::initNavBar() {
    makeNavBar(QStringLiteral(":/images/res.png"), g_ml->value("ids_capres"));
}
