/*
 * Paints the window's controls in a numbered palette. Use looks the palette up, derives every
 * part's colour and makes two solid brushes that CtlColor and the painters share. Until a Use
 * succeeds colours_ is empty: the accessors give system colours, CtlColor gives no brush and the
 * custom-draw handlers ask for default painting. DrawButton and PaintTabs read colours_ without
 * checking, so they need a successful Use first.
 */
#include "win32/win32_skin.h"

#include <algorithm>

namespace roomdesk {

namespace {

// Turns 0xRRGGBB into a COLORREF, which keeps red in its low byte: 0x336699 becomes RGB(0x33,
// 0x66, 0x99).
COLORREF Ref(std::uint32_t rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// Each call makes its own brush and deletes it after use.
void Fill(HDC dc, const RECT& area, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &area, brush);
    DeleteObject(brush);
}

void Frame(HDC dc, const RECT& area, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FrameRect(dc, &area, brush);
    DeleteObject(brush);
}

// The text in `colour`, on one line, centred in `area` or from its left with a margin.
void Label(HDC dc, RECT area, const wchar_t* text, COLORREF colour, bool centred) {
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    // Left-aligned text gets a 6-pixel margin; DT_END_ELLIPSIS cuts text too long for the area.
    if (!centred) area.left += 6;
    DrawTextW(dc, text, -1, &area,
              (centred ? DT_CENTER : DT_LEFT) | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
}

}  // namespace

Win32Skin::~Win32Skin() { Release(); }

// Nulling the handles lets Use and the destructor both call Release without deleting a brush
// twice.
void Win32Skin::Release() {
    if (background_) DeleteObject(background_);
    if (base_) DeleteObject(base_);
    background_ = base_ = nullptr;
}

bool Win32Skin::Use(int n) {
    const skin::Palette* palette = skin::FindPalette(n);
    // An unknown number returns false and leaves the current colours and brushes as they were.
    if (!palette) return false;
    // The parts' colours are mixed as the style sheets mix them.
    const std::uint32_t bg = palette->background;
    const std::uint32_t accent = palette->accent;
    Colours colours{};
    colours.background = Ref(bg);
    colours.base = Ref(palette->base);
    colours.text = Ref(palette->text);
    colours.accent = Ref(accent);
    colours.onAccent = Ref(palette->onAccent);
    colours.border = Ref(palette->border);
    colours.accentDark = Ref(skin::Mix(accent, 0x000000, 25));
    colours.accentText = Ref(skin::Mix(accent, palette->text, 30));
    colours.disabledText = Ref(skin::Mix(palette->text, bg, 55));
    colours.header = Ref(skin::Mix(bg, accent, 18));
    colours.status = Ref(skin::Mix(bg, accent, 25));
    colours.tab = Ref(skin::Mix(bg, palette->text, 8));
    colours.outlineButton = Ref(skin::Mix(bg, accent, 6));
    colours.fill = palette->fill;
    colours.radius = palette->radius;
    // The old brushes are released only after the new colours are all derived, right before their
    // replacements are made.
    Release();
    colours_ = colours;
    background_ = CreateSolidBrush(colours.background);
    base_ = CreateSolidBrush(colours.base);
    return true;
}

COLORREF Win32Skin::Base() const { return colours_ ? colours_->base : GetSysColor(COLOR_WINDOW); }
COLORREF Win32Skin::Text() const {
    return colours_ ? colours_->text : GetSysColor(COLOR_WINDOWTEXT);
}
COLORREF Win32Skin::StatusBackground() const {
    return colours_ ? colours_->status : GetSysColor(COLOR_BTNFACE);
}

HBRUSH Win32Skin::CtlColor(UINT message, HDC dc) const {
    if (!colours_) return nullptr;
    SetTextColor(dc, colours_->text);
    // Edit fields and list boxes take the base colour; every other control gets the background
    // colour.
    if (message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX) {
        SetBkColor(dc, colours_->base);
        return base_;
    }
    SetBkColor(dc, colours_->background);
    return background_;
}

void Win32Skin::DrawButton(const DRAWITEMSTRUCT& item) const {
    HDC dc = item.hDC;
    const RECT area = item.rcItem;
    const bool pressed = (item.itemState & ODS_SELECTED) != 0;
    const bool outline = colours_->fill == skin::Fill::Outline;
    // Pressed wins over outline: a pressed button is always accentDark, whatever the fill.
    const COLORREF face = pressed   ? colours_->accentDark
                          : outline ? colours_->outlineButton
                                    : colours_->accent;
    COLORREF text = outline && !pressed ? colours_->accentText : colours_->onAccent;
    // Disabled overrides every other text colour.
    if (item.itemState & ODS_DISABLED) text = colours_->disabledText;
    // The background shows in the corners that the rounding leaves.
    FillRect(dc, &area, background_);
    HBRUSH brush = CreateSolidBrush(face);
    HPEN pen = CreatePen(PS_SOLID, 1, outline ? colours_->accent : colours_->accentDark);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    // RoundRect takes the width and height of the corner ellipse, so twice the radius gives
    // corners of that radius.
    const int round = 2 * colours_->radius;
    RoundRect(dc, area.left, area.top, area.right, area.bottom, round, round);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
    // A caption is read up to 63 characters.
    wchar_t caption[64] = {};
    GetWindowTextW(item.hwndItem, caption, 64);
    Label(dc, area, caption, text, true);
    if (item.itemState & ODS_FOCUS) {
        RECT focus = area;
        InflateRect(&focus, -3, -3);
        SetTextColor(dc, text);
        DrawFocusRect(dc, &focus);
    }
}

LRESULT Win32Skin::ListCustomDraw(HWND list, NMLVCUSTOMDRAW& draw) const {
    if (!colours_) return CDRF_DODEFAULT;
    switch (draw.nmcd.dwDrawStage) {
        case CDDS_PREPAINT:
            // Asks for a notification before each row, where its colours are chosen.
            return CDRF_NOTIFYITEMDRAW;
        case CDDS_ITEMPREPAINT: {
            const auto row = static_cast<int>(draw.nmcd.dwItemSpec);
            if (SendMessageW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED) &
                LVIS_SELECTED) {
                // The selected row in the accent, not the system's highlight.
                draw.nmcd.uItemState &= ~static_cast<UINT>(CDIS_SELECTED | CDIS_FOCUS);
                draw.clrText = colours_->onAccent;
                draw.clrTextBk = colours_->accent;
            } else {
                draw.clrText = colours_->text;
                draw.clrTextBk = colours_->base;
            }
            // CDRF_NEWFONT makes the control use the changed text and background colours.
            return CDRF_NEWFONT;
        }
        default:
            return CDRF_DODEFAULT;
    }
}

LRESULT Win32Skin::HeaderCustomDraw(HWND header, NMCUSTOMDRAW& draw) const {
    if (!colours_) return CDRF_DODEFAULT;
    switch (draw.dwDrawStage) {
        case CDDS_PREPAINT: {
            // The strip past the last column, before the columns paint over it.
            RECT strip;
            GetClientRect(header, &strip);
            Fill(draw.hdc, strip, colours_->header);
            return CDRF_NOTIFYITEMDRAW;
        }
        case CDDS_ITEMPREPAINT: {
            RECT area = draw.rc;
            Fill(draw.hdc, area, colours_->header);
            RECT edge = area;
            // A one-pixel border on the right edge of each header item, then on the bottom edge.
            edge.left = edge.right - 1;
            Fill(draw.hdc, edge, colours_->border);
            edge = area;
            edge.top = edge.bottom - 1;
            Fill(draw.hdc, edge, colours_->border);
            wchar_t text[64] = {};
            HDITEMW item{};
            item.mask = HDI_TEXT;
            item.pszText = text;
            item.cchTextMax = 64;
            SendMessageW(header, HDM_GETITEMW, draw.dwItemSpec, reinterpret_cast<LPARAM>(&item));
            Label(draw.hdc, area, text, colours_->text, false);
            // The item is painted whole here, so the control's own painting is skipped.
            return CDRF_SKIPDEFAULT;
        }
        default:
            return CDRF_DODEFAULT;
    }
}

void Win32Skin::PaintTabs(HWND tabs, HDC dc) const {
    RECT client;
    GetClientRect(tabs, &client);
    FillRect(dc, &client, background_);
    const auto count = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
    const auto current = static_cast<int>(SendMessageW(tabs, TCM_GETCURSEL, 0, 0));
    RECT page = client;
    // The page starts below the lowest tab: with two rows of tabs ending at 22 and 44, page.top
    // becomes 44.
    for (int i = 0; i < count; ++i) {
        RECT item;
        SendMessageW(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(i),
                     reinterpret_cast<LPARAM>(&item));
        page.top = std::max(page.top, item.bottom);
    }
    Frame(dc, page, colours_->border);
    HGDIOBJ oldFont =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(tabs, WM_GETFONT, 0, 0)));
    for (int i = 0; i < count; ++i) {
        RECT item;
        SendMessageW(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(i),
                     reinterpret_cast<LPARAM>(&item));
        wchar_t text[64] = {};
        TCITEMW tab{};
        tab.mask = TCIF_TEXT;
        tab.pszText = text;
        tab.cchTextMax = 64;
        SendMessageW(tabs, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&tab));
        const bool selected = i == current;
        // The selected tab stands on the page's frame; the others sit in the strip.
        if (selected) item.bottom += 1;
        Fill(dc, item, selected ? colours_->accent : colours_->tab);
        Frame(dc, item, selected ? colours_->accentDark : colours_->border);
        Label(dc, item, text, selected ? colours_->onAccent : colours_->text, true);
    }
    // Restores the device context's font.
    SelectObject(dc, oldFont);
}

}  // namespace roomdesk
