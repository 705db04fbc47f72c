/*
 * Decodes a captcha PNG with libpng's simplified API and draws it on a terminal. HalfBlockDrawing
 * picks one shrink factor so that the picture fits the columns, and BlockColour averages each
 * factor-by-factor block. Pairs of block rows then become cells, the upper block as foreground and
 * the lower as background.
 */
#include "cli/captcha_picture.h"

#include <png.h>

#include <algorithm>

#include "login/captcha_size.h"

namespace roomdesk::cli {

namespace {

struct Rgb {
    // White by default, so a missing lower half or an empty block is drawn white.
    int r = 255;
    int g = 255;
    int b = 255;
};

// The average colour of the block of `factor` x `factor` pixels at block (x, y).
Rgb BlockColour(const RgbPicture& picture, int x, int y, int factor) {
    long sum[3] = {0, 0, 0};
    int count = 0;
    // The block is clipped at the picture's right and bottom edges, and only the pixels inside it
    // are averaged.
    for (int py = y * factor; py < std::min(picture.height, (y + 1) * factor); ++py) {
        for (int px = x * factor; px < std::min(picture.width, (x + 1) * factor); ++px) {
            const std::size_t at = (static_cast<std::size_t>(py) * picture.width + px) * 3;
            for (int c = 0; c < 3; ++c) sum[c] += picture.rgb[at + c];
            ++count;
        }
    }
    if (count == 0) return {};
    return {static_cast<int>(sum[0] / count), static_cast<int>(sum[1] / count),
            static_cast<int>(sum[2] / count)};
}

std::string Colour(int layer, const Rgb& colour) {
    // A terminal SGR sequence: layer 38 sets the 24-bit foreground colour, and layer 48 the
    // background.
    return "\x1b[" + std::to_string(layer) + ";2;" + std::to_string(colour.r) + ";" +
           std::to_string(colour.g) + ";" + std::to_string(colour.b) + "m";
}

}  // namespace

std::optional<RgbPicture> DecodePng(std::string_view png) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return std::nullopt;
    // The size is checked from the header alone, before any pixel buffer is allocated.
    if (!FitsCaptcha({image.width, image.height})) {
        png_image_free(&image);
        return std::nullopt;
    }
    image.format = PNG_FORMAT_RGB;
    RgbPicture picture{static_cast<int>(image.width), static_cast<int>(image.height), {}};
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    const png_color white{255, 255, 255};
    // Pixels with alpha are composed onto this white background when flattened to RGB.
    if (!png_image_finish_read(&image, &white, picture.rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return picture;
}

std::string HalfBlockDrawing(const RgbPicture& picture, int maxColumns) {
    if (picture.width <= 0 || picture.height <= 0 || maxColumns <= 0) return {};
    // The factor is the ceiling of width over maxColumns. A 150 by 50 picture at 80 columns gets
    // factor 2, giving 75 columns and 25 block rows. These are drawn as 13 lines, the last with a
    // white lower half.
    const int factor = (picture.width + maxColumns - 1) / maxColumns;
    const int columns = (picture.width + factor - 1) / factor;
    const int rows = (picture.height + factor - 1) / factor;
    std::string drawing;
    for (int y = 0; y < rows; y += 2) {
        for (int x = 0; x < columns; ++x) {
            const Rgb lower = y + 1 < rows ? BlockColour(picture, x, y + 1, factor) : Rgb{};
            drawing += Colour(38, BlockColour(picture, x, y, factor)) + Colour(48, lower) + "▀";
        }
        drawing += "\x1b[0m\n";
    }
    return drawing;
}

}  // namespace roomdesk::cli
