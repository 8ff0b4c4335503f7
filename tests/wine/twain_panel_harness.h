#pragma once
// A test host for the data source's settings panels under Wine: it loads the
// test manager and the simulated-USB variant of the source, opens the source,
// shows its dialog until the camera panel has opened a simulated camera, and
// reaches a panel's dialog by its dialog resource, posts codes to panels,
// clicks their headers and reads the camera's values back through the
// camera's own object.
#include <windows.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "tests/wine/twain_usbsim_hooks.h"
#include "twain/protocol/twain_protocol.h"

namespace vandrel::testing {

class TwainPanelHarness {
  public:
    // `cameras` as VANDREL_USBSIM_CAMERAS takes them ("Model09:pattern"); the
    // bus plugs them at the source's first listing, once per process.
    explicit TwainPanelHarness(const wchar_t* cameras = L"Model09:pattern");
    ~TwainPanelHarness();
    TwainPanelHarness(const TwainPanelHarness&) = delete;
    TwainPanelHarness& operator=(const TwainPanelHarness&) = delete;

    // Loaded, opened and shown, with a camera open (false otherwise, the
    // step that failed in `failure()`).
    bool Start();
    const std::string& failure() const { return failure_; }

    // The main dialog, the dialog of the panel from resource `dialog`, and a
    // control on it.
    HWND Dialog() const;
    HWND Panel(int dialog) const;
    HWND Control(int dialog, int control) const;
    // The open camera's object (null while none is open).
    ICam* Camera() const;

    // Expands or collapses a panel by a click on its header, as a person
    // does; false when its header is not on view.
    bool SetExpanded(int dialog, bool expanded);
    bool Expanded(int dialog) const;
    // Only this panel expanded (the others collapsed), so that it is on view.
    bool Focus(int dialog);
    // Sends the code to the panel as the device's notification does.
    void Notify(int dialog, int code);

    // A person's actions on a panel's controls, as the controls report them:
    // a button click, a slider moved to `position`, a list entry chosen.
    void Click(int dialog, int control);
    void Slide(int dialog, int slider, int position);
    void Choose(int dialog, int list, int index);
    // Opens a modal dialog by `open` and, once the dialog captioned
    // `caption` shows, runs `act` on it inside its loop (which should end
    // it). False when the dialog never showed.
    bool WithModal(const wchar_t* caption, const std::function<void()>& open,
                   const std::function<void(HWND)>& act);

    // Runs the thread's messages for a while, or until `done` holds (false
    // after `timeout`).
    void Pump(std::chrono::milliseconds duration);
    bool PumpUntil(const std::function<bool()>& done,
                   std::chrono::milliseconds timeout = std::chrono::seconds(20));

    // Disables and closes the source (the destructor does it too).
    void Stop();
    // A picture of the main dialog, as a BMP file beside the program.
    void Screenshot(const char* name) const;

  private:
    twain::TW_UINT16 Call(twain::TW_UINT32 dg, twain::TW_UINT16 dat, twain::TW_UINT16 msg,
                          void* data);
    bool Fail(const char* step);

    HMODULE dsm_ = nullptr;
    HMODULE source_ = nullptr;
    twain::DsEntryProc entry_ = nullptr;
    TwainUsbSimCameraHook camera_ = nullptr;
    TwainUsbSimPanelHook panel_ = nullptr;
    TwainUsbSimClickHeaderHook clickHeader_ = nullptr;
    TwainUsbSimExpandedHook expanded_ = nullptr;
    twain::TW_IDENTITY application_{};
    bool opened_ = false;
    bool enabled_ = false;
    std::string failure_;
};

// Counts the messages `message` (with `wParam`, unless any) that reach a
// window, by subclassing it while the counter lives.
class MessageCounter {
  public:
    MessageCounter(HWND window, UINT message, std::optional<WPARAM> wParam = std::nullopt);
    ~MessageCounter();
    MessageCounter(const MessageCounter&) = delete;
    MessageCounter& operator=(const MessageCounter&) = delete;
    int count() const { return count_; }
    void Reset() { count_ = 0; }

  private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    HWND window_;
    UINT message_;
    std::optional<WPARAM> wParam_;
    WNDPROC previous_ = nullptr;
    int count_ = 0;
};

}  // namespace vandrel::testing
