#pragma once
// The control dock (app/camera/control): the camera control panel, its
// camera list, the routes of camera events to the panels and the wiring.
//
// One line of the control panel's camera list, and the test of whether the
// open camera is still among the cameras listed.
#include <QMetaType>
#include <QString>
#include <QStringList>

// The kinds of a list line.
enum ZxCamEntryType : int {
    CamEntryNone = 0,     // the no-device line
    CamEntryUsb = 1,      // a camera of the camera library
    CamEntryNetwork = 2,  // a camera of the network-camera library
    CamEntryUvc = 3,      // a UVC camera of the device factory
};

struct ZxCtrlCamEntry {
    QString name;
    int type = CamEntryNone;
    int index = 0;
};
Q_DECLARE_METATYPE(ZxCtrlCamEntry)

// What names a camera across listings: the USB identifier, the UVC id with
// its name (two equal UVC cameras differ only there), the network identifier.
struct ZxCamIdentity {
    int type = CamEntryNone;
    QString id;
    QString name;
};

// True when `open` is among `listed`; a camera of another kind, or another
// camera leaving, never counts as its loss.
bool isCameraListed(const ZxCamIdentity& open, const QList<ZxCamIdentity>& listed);

// A count a library returned, held to the room it was given (a library that
// answers more, or a negative count, never reaches past the records).
unsigned clampListCount(long long count, unsigned room);
