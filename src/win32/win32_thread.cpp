/*
 * Lets any thread reach the window's thread by joining WindowCalls to a message-only window: the
 * queue's wake callback posts kWakeMessage, and WakeProc, run by whatever pump dispatches it, runs
 * the first queued call. Pump drains the queue through the optional filter and puts WM_QUIT back
 * for the outer loop. Yield and Wait pump only when called on the window's thread; Wait elsewhere
 * is a worker's sleep.
 */
#include "win32/win32_thread.h"

#include <chrono>

#include "toolkit/worker.h"

namespace roomdesk {

namespace {

// Only the wake window reads this message; one is posted for each queued call.
constexpr UINT kWakeMessage = WM_APP + 1;
constexpr wchar_t kWakeClass[] = L"roomdesk.wake";

}  // namespace

Win32Thread::Win32Thread()
    : WindowCalls([this] {
          // Posted under the queue's lock, so the message exists before the window's thread can
          // look for the call.
          PostMessageW(wake_, kWakeMessage, 0, 0);
      }) {
    WNDCLASSW wake{};
    wake.lpfnWndProc = WakeProc;
    wake.hInstance = GetModuleHandleW(nullptr);
    wake.lpszClassName = kWakeClass;
    // The class name is fixed, so each Win32Thread's wake window shares one class and WakeProc.
    RegisterClassW(&wake);  // fails harmlessly when a second window registers it again
    wake_ = CreateWindowExW(0, kWakeClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                            wake.hInstance, this);
    // Set after creation: until then a wake message finds no pointer and is dropped by WakeProc.
    SetWindowLongPtrW(wake_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

Win32Thread::~Win32Thread() { DestroyWindow(wake_); }

LRESULT CALLBACK Win32Thread::WakeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kWakeMessage) {
        auto* self = reinterpret_cast<Win32Thread*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        // Runs the first queued call, whatever it is, for each wake message dispatched.
        if (self) self->RunFirstQueued([] { return true; });
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The non-client range counts as input too, so a closing window also drops clicks on its caption
// and frame.
bool IsInputMessage(UINT message) {
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
           (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
           (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK);
}

void Win32Thread::Handle(MSG& msg) {
    // A message the filter has taken is neither translated nor dispatched.
    if (filter_ && filter_(msg)) return;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

bool Win32Thread::Pump(bool withInput) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // Put back so that an outer GetMessageW loop still sees WM_QUIT and ends.
            PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        // Dropped input has already been removed from the queue by PM_REMOVE; it is lost, not
        // deferred.
        if (!withInput && IsInputMessage(msg.message)) continue;
        Handle(msg);
    }
    return true;
}

void Win32Thread::Yield() {
    if (OnThread()) Pump(true);
}

void Win32Thread::PumpWithoutInput() { Pump(false); }

void Win32Thread::Wait(int ms) {
    if (ms <= 0) return;
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    if (!OnThread()) return SleepThisWorkerUntil(deadline);
    for (auto now = Clock::now(); now < deadline; now = Clock::now()) {
        // Rounded up, so 0.3 ms left waits 1 ms rather than 0, which would return at once and spin
        // the loop.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
        // Returns at the deadline or when a message arrives; MWMO_INPUTAVAILABLE also returns for
        // input already in the queue but not yet removed.
        MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(left.count()), QS_ALLINPUT,
                                    MWMO_INPUTAVAILABLE);
        // After WM_QUIT the wait ends before its deadline.
        if (!Pump(true)) return;
    }
}

}  // namespace roomdesk
