#pragma once
// Screenshots of the test programs' windows: what the screen shows of a
// window, written as a 24-bit BMP file (for a person to look at).
#include <windows.h>

#include <fstream>

namespace vandrel::testing {

// A picture of the window as the screen shows it, as a BMP file.
inline void SaveScreenshot(HWND window, const char* path) {
    RECT r{};
    GetWindowRect(window, &r);
    // Only what lies on the screen can be read back.
    const RECT screenRect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    IntersectRect(&r, &r, &screenRect);
    const int w = r.right - r.left, h = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, h, 1, 24, BI_RGB};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    GdiFlush();
    const DWORD stride = ((w * 24 + 31) / 32) * 4, bytes = stride * h;
    BITMAPFILEHEADER file{0x4D42, static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + 40 + bytes), 0, 0,
                          sizeof(BITMAPFILEHEADER) + 40};
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof file);
    out.write(reinterpret_cast<const char*>(&info.bmiHeader), 40);
    out.write(static_cast<const char*>(bits), bytes);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}

}  // namespace vandrel::testing
