/*
 * Keeps windows as records in a map and plays the part of the window system for the source.
 * Creating or destroying a dialog sends its messages synchronously through `route`, so the
 * source's handlers run inside those calls. Queries about an unknown handle answer false or an
 * empty rectangle.
 */
#include "fakes/fake_dialog_windows.h"

namespace vandrel::twain::testing {

WindowHandle FakeDialogWindows::AddWindow(const WindowRect& rect, bool visible, bool minimized) {
    // The first handle is 0x510 and each later one is 0x10 higher, so a handle is not reused after
    // its window is destroyed.
    const auto handle = reinterpret_cast<WindowHandle>(next_ += 0x10);
    Window& w = windows_[handle];
    w.rect = rect;
    w.visible = visible;
    w.minimized = minimized;
    return handle;
}

const FakeDialogWindows::Window* FakeDialogWindows::Find(WindowHandle window) const {
    const auto it = windows_.find(window);
    return it == windows_.end() ? nullptr : &it->second;
}

std::vector<WindowHandle> FakeDialogWindows::LiveDialogs() const {
    std::vector<WindowHandle> out;
    // Tests whether an owner was recorded, not whether it is non-null, so a dialog created with a
    // null owner still counts.
    for (const auto& [handle, w] : windows_)
        if (w.owner) out.push_back(handle);
    return out;
}

void FakeDialogWindows::Send(WindowHandle window, uint32_t message) {
    if (route) route(WindowMessage{window, message, 0, 0});
}

WindowHandle FakeDialogWindows::CreateMainDialog(WindowHandle owner) {
    if (failCreate) return nullptr;
    const WindowHandle dialog = AddWindow(dialogRect, false);
    windows_[dialog].owner = owner;
    // Sent once the record is stored, so a handler can already query or move the dialog.
    Send(dialog, kWmInitDialog);
    return dialog;
}

void FakeDialogWindows::Destroy(WindowHandle window) {
    // Destroying an unknown or already destroyed window sends no messages.
    if (!windows_.count(window)) return;
    Send(window, kWmDestroy);
    Send(window, kWmNcDestroy);
    // Erased last, so the handlers of both messages still find the window.
    windows_.erase(window);
}

bool FakeDialogWindows::TakeDialogMessage(WindowHandle, const void* message) {
    takenMessages.push_back(message);
    return takeMessages;
}

bool FakeDialogWindows::IsVisible(WindowHandle window) {
    const Window* w = Find(window);
    return w && w->visible;
}

bool FakeDialogWindows::IsShownAndNotMinimized(WindowHandle window) {
    const Window* w = Find(window);
    return w && w->visible && !w->minimized;
}

WindowRect FakeDialogWindows::Rect(WindowHandle window) {
    const Window* w = Find(window);
    return w ? w->rect : WindowRect{};
}

void FakeDialogWindows::Move(WindowHandle window, int32_t left, int32_t top) {
    Window& w = windows_[window];
    const int32_t width = w.rect.Width(), height = w.rect.Height();
    // Moving keeps the size: a 400 by 300 dialog moved to (10, 20) ends at (410, 320).
    w.rect = {left, top, left + width, top + height};
    ++w.moves;
}

void FakeDialogWindows::Show(WindowHandle window) {
    windows_[window].shown = true;
    windows_[window].visible = true;
}

}  // namespace vandrel::twain::testing
