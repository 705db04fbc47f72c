// How any thread reaches the Win32 window: the one rule of every window
// (toolkit/window_calls.h), woken through a message posted to a message-only window of the
// window's thread, and the message pump that Yield and Wait run.
#pragma once

#include <functional>

#include "toolkit/window_calls.h"
#include "win32/windows_api.h"

namespace roomdesk {

class Win32Thread final : public WindowCalls {
public:
    // Binds to the calling thread, which runs the window's messages.
    Win32Thread();
    ~Win32Thread();

    // What the pump does with each message before it is dispatched: true when the message has
    // been dealt with (the window's keyboard, its input refused while closing).
    void SetFilter(std::function<bool(MSG&)> filter) { filter_ = std::move(filter); }
    // Dispatches one message through the filter.
    void Handle(MSG& msg);

    // On the window's thread: processes the pending messages, if any. Elsewhere: nothing.
    void Yield();
    // Returns after at least `ms` milliseconds, at once for 0 or less. On the window's thread the
    // messages are processed meanwhile; on any other thread it is a pause, which a worker's stop
    // request cuts short.
    void Wait(int ms);
    // Processes the pending messages without any keyboard or mouse input (which is dropped).
    void PumpWithoutInput();

private:
    static LRESULT CALLBACK WakeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    // Dispatches the pending messages; false once WM_QUIT came (it is posted again).
    bool Pump(bool withInput);

    HWND wake_ = nullptr;  // message-only
    std::function<bool(MSG&)> filter_;
};

// Keyboard and mouse messages, which a closing window drops.
bool IsInputMessage(UINT message);

}  // namespace roomdesk
