#pragma once
// The wiring between the current panels, the open camera, the control
// panel and the main window, as one table of signature texts: any variant
// of a panel and any kind of camera is wired by the same rows.
#include <QObject>
#include <array>
#include <functional>

enum class ZxWireRole {
    Camera,
    Control,
    MainWindow,
    Capture,
    Exposure,
    WhiteBalance,
    Color,
    Power,
    FrameRate,
    Chroma,
    Sampling,
    BitDepth,
    Flip,
    Histogram,
    Misc,
    Cooling,
    DarkField,
    Gain,
};

struct ZxWireRow {
    ZxWireRole sender;
    const char* signal;  // without the "2"
    ZxWireRole receiver;
    const char* method;   // without the "1" or "2"
    bool methodIsSignal;  // a relay to the receiver's own signal
};

extern const std::array<ZxWireRow, 88> kWireRows;

// The object playing a role now; null when there is none.
using ZxWireResolver = std::function<QObject*(ZxWireRole)>;

// Makes every row whose two ends exist and declare the signature, with the
// automatic type; the number made. A row that cannot be made is skipped
// quietly (a panel that does not carry that control).
int connectWireRows(const ZxWireResolver& resolve);
// Undoes every row for the objects playing the roles now.
void disconnectWireRows(const ZxWireResolver& resolve);
// Whether the row can be made with these objects.
bool wireRowFits(const ZxWireRow& row, const QObject* sender, const QObject* receiver);
