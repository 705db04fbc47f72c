#pragma once

#include <cstdint>
#include <iterator>
#include <string_view>

// The palettes of the window's skins, one per skin, numbered 1 to 58: the table from which the
// Qt window's style sheets are generated (palettes.txt), as C++ data with no Qt in it, for a
// window that draws its own colours. Colours are 0xRRGGBB.
namespace roomdesk::skin {

enum class Fill {
    Flat,      // buttons and the selected tab filled with the accent
    Gradient,  // buttons, selected tab, headers and status bar in vertical gradients
    Outline,   // buttons framed in the accent on the background, filled only when pressed
};

struct Palette {
    int number;
    std::string_view name;
    std::uint32_t background;  // window, pages, dialogs
    std::uint32_t base;        // edit boxes, combo boxes, list views, menus
    std::uint32_t text;        // text on background and base
    std::uint32_t accent;      // buttons, selected tab, selected rows, checked boxes
    std::uint32_t onAccent;    // text on the accent
    std::uint32_t border;      // frames of boxes, lists, tabs and headers
    int radius;                // corner radius of buttons and tabs in pixels
    Fill fill;
};

inline constexpr Palette kPalettes[] = {
#include "skin/palettes.inc"
};

inline constexpr int kPaletteCount = static_cast<int>(std::size(kPalettes));

// The palette of skin n (1..58); null for any other number.
constexpr const Palette* FindPalette(int n) {
    return n >= 1 && n <= kPaletteCount ? &kPalettes[n - 1] : nullptr;
}

// The colour `a` with `percent` of `b` mixed in, each channel rounded as the style sheets' are.
constexpr std::uint32_t Mix(std::uint32_t a, std::uint32_t b, int percent) {
    std::uint32_t mixed = 0;
    for (int shift = 16; shift >= 0; shift -= 8) {
        const auto ca = static_cast<int>((a >> shift) & 0xFF);
        const auto cb = static_cast<int>((b >> shift) & 0xFF);
        const int c = (ca * (100 - percent) + cb * percent + 50) / 100;
        mixed |= static_cast<std::uint32_t>(c) << shift;
    }
    return mixed;
}

}  // namespace roomdesk::skin
