/*
 * Builds the camera wrapper and holds its timed-capture switch; the parent-only constructor leaves
 * both sizes invalid, so width() gives -1.
 */
#include "camera/camera.h"

ZxCamera::ZxCamera(QObject* parent) : QObject(parent) {}

ZxCamera::ZxCamera(const QString& name, QSize current, QSize largest, QObject* parent)
    : QObject(parent), m_name(name), m_current(current), m_largest(largest) {}

void ZxCamera::enableAutoCapture(bool on) {
    if (on == m_autoCapture) return;
    m_autoCapture = on;
}

void ZxCamera::resetCounter() {}
