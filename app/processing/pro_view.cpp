#include "processing/pro_view.h"

#include "common/build_constants.h"
#include "common/window_host.h"

ZxProView::ZxProView(QWidget* parent) : ZxView(parent) {}

void ZxProView::present(void* /*data*/, int /*w*/, int /*h*/) {}

void ZxProView::closeView(bool save) {
    // Through the virtual, so that a kind finishes its result first.
    setProcessing(false);
    if (save) saveImage(false, g_mw ? g_mw->withLayer() : true);
}
