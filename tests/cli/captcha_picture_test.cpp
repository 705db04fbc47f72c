// The captcha picture decoded and drawn in half blocks, and the progress bar's line.
#include "cli/captcha_picture.h"

#include <gtest/gtest.h>

#include <random>

#include "cli/progress_bar.h"
#include "site/captcha_png.h"

namespace roomdesk::cli {
namespace {

int Count(const std::string& text, const std::string& needle) {
    int count = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos;
         at = text.find(needle, at + needle.size())) {
        ++count;
    }
    return count;
}

TEST(CaptchaPictureTest, TheSitesCaptchaDecodesAndDrawsHalfAsWideAndAQuarterAsHigh) {
    std::mt19937 random(7);
    const std::optional<RgbPicture> picture = DecodePng(site::DrawCaptchaPng("2468", random));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, site::kCaptchaWidth);
    EXPECT_EQ(picture->height, site::kCaptchaHeight);
    // The ink of the digits is there: some pixels are dark.
    int dark = 0;
    for (std::size_t i = 0; i < picture->rgb.size(); i += 3) {
        dark += picture->rgb[i] < 120 && picture->rgb[i + 1] < 120 && picture->rgb[i + 2] < 120;
    }
    EXPECT_GT(dark, 50);

    const std::string drawing = HalfBlockDrawing(*picture, 60);
    EXPECT_EQ(Count(drawing, "\x1b[0m\n"), site::kCaptchaHeight / 2 / 2);
    EXPECT_EQ(Count(drawing, "▀"), 60 * site::kCaptchaHeight / 4);
}

TEST(CaptchaPictureTest, ColoursOfTheUpperAndLowerPixelAndAnOddLastRowOverWhite) {
    // Three rows of one pixel: red, blue, black.
    const RgbPicture picture{1, 3, {255, 0, 0, 0, 0, 255, 0, 0, 0}};
    EXPECT_EQ(HalfBlockDrawing(picture, 80),
              "\x1b[38;2;255;0;0m\x1b[48;2;0;0;255m▀\x1b[0m\n"
              "\x1b[38;2;0;0;0m\x1b[48;2;255;255;255m▀\x1b[0m\n");
    // Two pixels side by side shrunk into one: their average.
    const RgbPicture wide{2, 1, {0, 0, 0, 200, 100, 50}};
    EXPECT_EQ(HalfBlockDrawing(wide, 1), "\x1b[38;2;100;50;25m\x1b[48;2;255;255;255m▀\x1b[0m\n");
}

TEST(CaptchaPictureTest, BytesThatAreNoPngDoNotDecode) {
    EXPECT_FALSE(DecodePng(""));
    EXPECT_FALSE(DecodePng("GIF89a...."));
    std::mt19937 random(7);
    std::string cut = site::DrawCaptchaPng("1", random);
    cut.resize(cut.size() / 2);
    EXPECT_FALSE(DecodePng(cut));
}

TEST(ProgressBarTest, TheBarFillsWithThePagesRead) {
    EXPECT_EQ(ProgressLine(0, 4, 8), "[--------] page 0 of 4");
    EXPECT_EQ(ProgressLine(1, 4, 8), "[##------] page 1 of 4");
    EXPECT_EQ(ProgressLine(4, 4, 8), "[########] page 4 of 4");
    EXPECT_EQ(ProgressLine(1, 0, 8), "[--------] page 1 of 0");
}

}  // namespace
}  // namespace roomdesk::cli
