// The colours of a skin on the Win32 window, taken from the palette table that the Qt window's
// style sheets are generated from (skin/palette.h), and the drawing that the window's controls
// do in them: the colours that WM_CTLCOLOR* asks for, owner-drawn push buttons, list rows and
// headers through custom draw, and tab controls painted whole. Window's thread only.
#pragma once

#include <optional>

#include "skin/palette.h"
#include "win32/windows_api.h"

namespace roomdesk {

class Win32Skin {
public:
    Win32Skin() = default;
    ~Win32Skin();
    Win32Skin(const Win32Skin&) = delete;
    Win32Skin& operator=(const Win32Skin&) = delete;

    // Takes the colours of skin n (1..58); false, and the colours in force kept, for any other
    // number.
    bool Use(int n);
    bool On() const { return colours_.has_value(); }

    COLORREF Base() const;
    COLORREF Text() const;
    COLORREF StatusBackground() const;

    // The brush for a WM_CTLCOLOR* message, with the DC's colours set; null with no skin on.
    HBRUSH CtlColor(UINT message, HDC dc) const;
    // A push button drawn for WM_DRAWITEM.
    void DrawButton(const DRAWITEMSTRUCT& item) const;
    // The answers to a list view's and to a header's NM_CUSTOMDRAW.
    LRESULT ListCustomDraw(HWND list, NMLVCUSTOMDRAW& draw) const;
    LRESULT HeaderCustomDraw(HWND header, NMCUSTOMDRAW& draw) const;
    // The whole of a tab control, strip, items and page frame, into `dc`.
    void PaintTabs(HWND tabs, HDC dc) const;

private:
    struct Colours {
        COLORREF background, base, text, accent, onAccent, border;
        COLORREF accentDark, accentText, disabledText, header, status, tab, outlineButton;
        skin::Fill fill;
        int radius;
    };
    void Release();

    std::optional<Colours> colours_;
    HBRUSH background_ = nullptr;
    HBRUSH base_ = nullptr;
};

}  // namespace roomdesk
