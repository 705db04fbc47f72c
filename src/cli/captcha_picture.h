// The captcha picture on a terminal: decoded from its PNG bytes and drawn with Unicode half
// blocks, two rows of pixels to a line of text, in the terminal's 24-bit colours.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace roomdesk::cli {

struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;  // width * height * 3, row after row
};

// The picture of PNG bytes, any PNG colour type flattened onto white; nothing when the bytes are
// no PNG that decodes or their header claims more than a captcha's size (FitsCaptcha).
std::optional<RgbPicture> DecodePng(std::string_view png);

// The picture shrunk (by whole factors, averaging each block of pixels) until it is at most
// `maxColumns` wide, then drawn as lines of "▀", each cell's upper pixel its foreground colour and
// its lower pixel its background colour; a last odd row of pixels is drawn over white. Each line
// resets the colours at its end.
std::string HalfBlockDrawing(const RgbPicture& picture, int maxColumns);

}  // namespace roomdesk::cli
