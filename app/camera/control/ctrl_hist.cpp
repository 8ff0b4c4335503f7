#include "camera/control/ctrl_hist.h"

#include "panels/hist_panel.h"

namespace {

constexpr int kRows = 4;
constexpr int kValues = 256;

}  // namespace

void showHistogram(ZxHistPanel& panel, const QVector<float>& rows) {
    if (rows.size() != kRows * kValues || !panel.isVisible()) return;
    // The rows lie one after another, as the panel's table does.
    panel.setHistogram(reinterpret_cast<const float(*)[kValues]>(rows.constData()));
}
