#pragma once
// One line of the camera list: what kind of camera it is, the text shown,
// and where the control panel keeps the device among those of its kind.
#include <QMetaType>
#include <QString>

struct ZXCamList {
    // 0 the no-device line, 1 camera-library USB camera, 2 network camera,
    // 3 UVC camera.
    int type = 0;
    QString name;
    // Index in the control panel's device array of that kind (0 for the
    // no-device line and the network camera).
    int index = 0;
};

Q_DECLARE_METATYPE(ZXCamList)
