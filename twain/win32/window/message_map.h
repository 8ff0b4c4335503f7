#pragma once
// Message maps as data: a window class lists the messages it handles as a
// table of (first message, last message, member handler). A handler may
// leave `handled` false to let the message go on to default processing.
#if defined(_WIN32)
#include <windows.h>

namespace vandrel::twain::ui {

template <class T>
using MessageHandler = LRESULT (T::*)(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);

template <class T>
struct MessageEntry {
    UINT first;
    UINT last;
    MessageHandler<T> handler;
};

// One message, or a closed range of them.
template <class T>
constexpr MessageEntry<T> OnMessage(UINT message, MessageHandler<T> handler) {
    return {message, message, handler};
}
template <class T>
constexpr MessageEntry<T> OnMessages(UINT first, UINT last, MessageHandler<T> handler) {
    return {first, last, handler};
}

// Runs the first entry that covers `message` and claims it; true when one did.
template <class T, class Map>
bool DispatchMessageMap(T& window, const Map& map, UINT message, WPARAM wParam, LPARAM lParam,
                        LRESULT& result) {
    for (const MessageEntry<T>& entry : map) {
        if (message < entry.first || message > entry.last) continue;
        BOOL handled = TRUE;
        const LRESULT answer = (window.*entry.handler)(message, wParam, lParam, handled);
        if (handled) {
            result = answer;
            return true;
        }
    }
    return false;
}

// What every window object offers its window procedure.
class CMessageMap {
  public:
    virtual BOOL ProcessWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                      LRESULT& result) = 0;

  protected:
    ~CMessageMap() = default;
};

}  // namespace vandrel::twain::ui
#endif
