#pragma once
// Small helpers over a page dialog's controls by id: sliders, texts, check
// states and enabling.
#include <windows.h>

#include <string>

namespace vandrel::pages {

void SetSliderRange(HWND dialog, int id, int lowest, int highest);
void SetSliderPosition(HWND dialog, int id, int position);
int SliderPosition(HWND slider);
void SetControlText(HWND dialog, int id, const std::wstring& text);
// At most `room` characters of the control's text.
std::wstring ControlText(HWND dialog, int id, int room);
void EnableControl(HWND dialog, int id, bool enabled);
void CheckControl(HWND dialog, int id, bool checked);

}  // namespace vandrel::pages
