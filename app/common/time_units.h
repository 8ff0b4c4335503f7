#pragma once
// A time in microseconds split into its units, and a plain sleep.

void formatTime(unsigned long long microseconds, unsigned& hours, unsigned& minutes,
                unsigned& seconds, unsigned& milliseconds, unsigned& restMicroseconds);

// Sleeps the calling thread.
void delay(unsigned long milliseconds);
