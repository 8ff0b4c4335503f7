#pragma once
// Lets queued calls, posted events and repaints run, a few rounds deep, so a
// test reads the state a user would see once the program is idle.
#include <QApplication>

namespace apptest {

inline void settle(int rounds = 5) {
    for (int i = 0; i < rounds; ++i) QApplication::processEvents();
}

}  // namespace apptest
