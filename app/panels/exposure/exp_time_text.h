#pragma once
// The texts of exposure times: the value the exposure panel's time button
// shows, and the exact form the typed-time dialog gives its range in.
#include <QString>

// "10.00ms", "01m01s3.00ms", "01h02m03s4.00ms": hours and minutes with the
// whole milliseconds, under a minute the milliseconds with two decimals.
QString expTimeButtonText(unsigned long long microseconds);

// "00ms", "0.10ms", "10ms", "01s00ms", "01s234.57ms", "33m20s00ms": whole
// milliseconds unless a fraction of one is left under a minute.
QString exactTimeText(unsigned long long microseconds);
