// bare_win32_window: what a Win32 window costs to start under the same system, without any of
// roomdesk: a plain window of the given outer size that fetches one picture with WinHTTP before
// it is shown (in the order roomdesk's window takes: built, captcha fetched, shown), then serves
// its messages until it is closed. win32_start.exe runs it as the baseline of roomdesk.exe.
//
//   bare_win32_window URL WIDTH HEIGHT
#include <windows.h>
#include <winhttp.h>

#include <cwchar>
#include <string>

namespace {

LRESULT CALLBACK FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The body of a GET of `url`; empty when the exchange failed.
std::string Fetch(const wchar_t* url) {
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof(parts);
    wchar_t host[256] = {};
    wchar_t path[2048] = {};
    parts.lpszHostName = host;
    parts.dwHostNameLength = ARRAYSIZE(host);
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = ARRAYSIZE(path);
    parts.dwExtraInfoLength = 1;  // the query stays in the path
    if (!WinHttpCrackUrl(url, 0, 0, &parts)) return {};
    std::wstring target = path;
    if (parts.lpszExtraInfo != nullptr) target.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);

    std::string body;
    HINTERNET session = WinHttpOpen(L"bare_win32_window", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                                    WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
    HINTERNET connection = session ? WinHttpConnect(session, host, parts.nPort, 0) : nullptr;
    const DWORD secure = parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0;
    HINTERNET request =
        connection ? WinHttpOpenRequest(connection, L"GET", target.c_str(), nullptr,
                                        WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, secure)
                   : nullptr;
    if (request &&
        WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0,
                           0) &&
        WinHttpReceiveResponse(request, nullptr)) {
        char chunk[4096];
        DWORD read = 0;
        while (WinHttpReadData(request, chunk, sizeof(chunk), &read) && read > 0) {
            body.append(chunk, read);
        }
    }
    for (HINTERNET handle : {request, connection, session}) {
        if (handle) WinHttpCloseHandle(handle);
    }
    return body;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    if (__argc < 4) return 2;
    const wchar_t* url = __wargv[1];
    const int width = _wtoi(__wargv[2]);
    const int height = _wtoi(__wargv[3]);

    WNDCLASSW frame{};
    frame.lpfnWndProc = FrameProc;
    frame.hInstance = instance;
    frame.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    frame.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    frame.lpszClassName = L"bare_win32_window";
    RegisterClassW(&frame);
    HWND hwnd = CreateWindowExW(0, frame.lpszClassName, L"bare", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                CW_USEDEFAULT, width, height, nullptr, nullptr, instance, nullptr);
    if (!hwnd) return 1;
    const bool fetched = !Fetch(url).empty();
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return fetched ? 0 : 1;
}
