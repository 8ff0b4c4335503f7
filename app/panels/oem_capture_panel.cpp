/*
 * Gives the capture panel a different header icon and title, leaving the rest to ZxCapturePanel.
 */
#include "panels/oem_capture_panel.h"

#include "shell/build_constants.h"
#include "shell/map_loader.h"

ZxOemCapturePanel::ZxOemCapturePanel(QWidget* owner) : ZxCapturePanel(owner) {}

void ZxOemCapturePanel::initNavBar() {
    makeNavBar(QStringLiteral(":/images/res.png"), g_ml->value("ids_capres"));
}
