#pragma once
// The texts of the camera errors and warnings that the main window shows.
#include <QString>

#include "camera/base/camera_events.h"

// The text of an error; empty for a code without one.
QString errorText(eErrors code);

// The text of a warning; the time-range warning is filled with the shortest
// and longest allowed time (fillTimeRange). Empty for an unknown code.
QString warningText(eWarnings code, const QString& shortest, const QString& longest);

// Every "%s" followed by text up to the next "<" gets the shortest time
// (the text kept after it); every "%s" left then gets the longest.
QString fillTimeRange(QString text, const QString& shortest, const QString& longest);
