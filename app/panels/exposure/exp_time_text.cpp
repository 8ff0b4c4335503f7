/*
 * Turns microsecond counts into display strings. Both functions break the count into units through
 * split() and pick a format by the largest unit that is not zero, so leading zero units are left
 * out. They differ below a minute, in whether seconds get their own field and when decimals
 * appear.
 */
#include "panels/exposure/exp_time_text.h"

#include "common/time_units.h"

namespace {

struct TimeParts {
    unsigned hours = 0, minutes = 0, seconds = 0, milliseconds = 0, microseconds = 0;
};

TimeParts split(unsigned long long microseconds) {
    TimeParts t;
    formatTime(microseconds, t.hours, t.minutes, t.seconds, t.milliseconds, t.microseconds);
    return t;
}

}  // namespace

QString expTimeButtonText(unsigned long long microseconds) {
    const TimeParts t = split(microseconds);
    const double wholeMs = t.milliseconds;
    // From a minute up the microseconds are dropped, not rounded in: 61003900 gives 01m01s3.00ms.
    if (t.hours != 0)
        return QString::asprintf("%.2uh%.2um%.2us%.2fms", t.hours, t.minutes, t.seconds, wholeMs);
    if (t.minutes != 0) return QString::asprintf("%.2um%.2us%.2fms", t.minutes, t.seconds, wholeMs);
    // Seconds are folded into the milliseconds: 1234567 becomes 1000 + 234 + 0.567 and prints as
    // 1234.57ms.
    return QString::asprintf("%.2fms",
                             t.seconds * 1000.0 + t.milliseconds + t.microseconds / 1000.0);
}

QString exactTimeText(unsigned long long microseconds) {
    const TimeParts t = split(microseconds);
    const double rest = t.milliseconds + t.microseconds / 1000.0;
    // A fraction that single precision cannot tell from a whole number
    // counts as whole.
    const float restSingle = static_cast<float>(rest);
    // Zero is tested on the integers because the float test excludes it. With 234 ms and 567 us
    // the rest is 234.567, so whole is false and two decimals are printed.
    const bool whole = (t.milliseconds == 0 && t.microseconds == 0) ||
                       (restSingle != 0.0f &&
                        restSingle == static_cast<float>(static_cast<long long>(restSingle)));
    if (t.hours != 0)
        return QString::asprintf("%.2uh%.2um%.2us%.2ums", t.hours, t.minutes, t.seconds,
                                 t.milliseconds);
    if (t.minutes != 0)
        return QString::asprintf("%.2um%.2us%.2ums", t.minutes, t.seconds, t.milliseconds);
    if (t.seconds != 0)
        return whole ? QString::asprintf("%.2us%.2ums", t.seconds, t.milliseconds)
                     : QString::asprintf("%.2us%.2fms", t.seconds, rest);
    return whole ? QString::asprintf("%.2ums", t.milliseconds) : QString::asprintf("%.2fms", rest);
}
