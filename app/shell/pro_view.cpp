#include "shell/pro_view.h"

#include "shell/build_constants.h"
#include "shell/main_window.h"

ZxProView::ZxProView(QWidget* parent) : ZxView(parent) {}

void ZxProView::present(void* /*data*/, int /*w*/, int /*h*/) {}

void ZxProView::closeView(bool save) {
    // Through the virtual, so that a kind finishes its result first.
    setProcessing(false);
    if (save) saveImage(false, g_mw ? g_mw->withLayer() : true);
}
