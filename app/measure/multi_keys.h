#pragma once
// The modifier keys held now, program-wide: bit 0 Control, bit 1 Shift.
// The measurement table's key handling writes it (the main window hands it
// its own key events); the table and the manager read it.
extern int g_iMulti;

constexpr int kMultiControl = 1;
constexpr int kMultiShift = 2;
