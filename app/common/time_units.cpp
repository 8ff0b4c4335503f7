/*
 * Splits a microsecond count into clock parts by successive remainders, and pauses the calling
 * thread, which handles no events meanwhile.
 */
#include "common/time_units.h"

#include <chrono>
#include <thread>

void formatTime(unsigned long long microseconds, unsigned& hours, unsigned& minutes,
                unsigned& seconds, unsigned& milliseconds, unsigned& restMicroseconds) {
    constexpr unsigned long long kHour = 3600000000ULL;
    constexpr unsigned long long kMinute = 60000000ULL;
    const unsigned long long inHour = microseconds % kHour;
    const unsigned long long inMinute = inHour % kMinute;
    // Hours are not wrapped into days: 25 hours stay 25.
    hours = static_cast<unsigned>(microseconds / kHour);
    minutes = static_cast<unsigned>(inHour / kMinute);
    seconds = static_cast<unsigned>(inMinute / 1000000);
    milliseconds = static_cast<unsigned>(inMinute % 1000000 / 1000);
    // 3661002003 splits into 1 h, 1 min, 1 s, 2 ms and 3 microseconds.
    restMicroseconds = static_cast<unsigned>(inMinute % 1000);
}

void delay(unsigned long milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
