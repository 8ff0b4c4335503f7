#pragma once
// The histogram the control panel copied off the library's thread, drawn on
// the histogram panel on the GUI thread.
#include <QVector>

class ZxHistPanel;

// Four rows of 256 values, row after row (fewer values are not a
// histogram and draw nothing); drawn only while the panel is visible.
void showHistogram(ZxHistPanel& panel, const QVector<float>& rows);
