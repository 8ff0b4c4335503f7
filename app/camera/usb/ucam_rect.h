#pragma once
// Region rectangles between the view and the sensor. The view shows the
// image after the camera's flips and holds inclusive QRects; the camera
// library holds sensor rectangles whose right and bottom are one past the
// last pixel.
#include <QRect>

#include "vandrelcam.h"

// A view rectangle as the library takes it, for a frame of width x height.
OrvixcamRect ucamViewToSensor(const QRect& view, int width, int height, bool hFlip, bool vFlip);
// A library rectangle as the view shows it.
QRect ucamSensorToView(const OrvixcamRect& sensor, int width, int height, bool hFlip, bool vFlip);
