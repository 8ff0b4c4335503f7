#include "camera/camera.h"

ZxCamera::ZxCamera(QObject* parent) : QObject(parent) {}

void ZxCamera::enableAutoCapture(bool on) {
    if (on == m_autoCapture) return;
    m_autoCapture = on;
}

void ZxCamera::resetCounter() {}
