#pragma once
// The program's run: identity, application object, library binding,
// translation table and main window. Returns the exit status: -1 when a
// library cannot be bound, else that of the event loop.
#include <QPoint>
#include <QSize>

class MainWindow;

int exe_main(int argc, char** argv);

// Where a 1000 by 800 window is centred on a desktop of this size (each
// halving truncates toward zero, so a small desktop gives a negative corner).
QPoint centredPosition(const QSize& desktop);

// Places the window as the program does, maximises it, makes it the filter
// of every event of the program, and shows it.
void showMainWindow(MainWindow& window);
