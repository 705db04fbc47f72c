// The size a captcha claims, read from its header alone, and the largest a window decodes.
#include "login/captcha_size.h"

#include <gtest/gtest.h>

#include <string>

namespace roomdesk {
namespace {

// Every header built below starts with these eight bytes; the damaged case swaps the order of two
// of them.
constexpr std::string_view kSignature{"\x89PNG\r\n\x1a\n", 8};

// The signature and the start of an IHDR chunk claiming `width` x `height`.
std::string PngHeader(std::uint32_t width, std::uint32_t height) {
    std::string header(kSignature);
    // The pointer-and-length constructor keeps the embedded NUL bytes, where a plain literal would
    // stop at the first one.
    header += std::string("\0\0\0\x0dIHDR", 8);
    for (const std::uint32_t side : {width, height}) {
        // Writes each side as four bytes, most significant first: 120 becomes 00 00 00 78.
        for (int shift = 24; shift >= 0; shift -= 8) header += static_cast<char>(side >> shift);
    }
    // Same NUL-keeping form for the last five bytes, so a header is 8 + 8 + 8 + 5 = 29 bytes long.
    return header + std::string("\x08\x02\0\0\0", 5);
}

TEST(CaptchaSizeTest, TheHeaderAloneGivesTheSizeAndDecidesWhetherItIsDecoded) {
    const struct {
        const char* what;
        std::string bytes;
        std::optional<PictureSize> size;
        bool fits;
    } cases[] = {
        {"a captcha's size", PngHeader(120, 48), PictureSize{120, 48}, true},
        {"as large as a captcha may be", PngHeader(1000, 1000), PictureSize{1000, 1000}, true},
        {"one pixel too wide", PngHeader(1001, 48), PictureSize{1001, 48}, false},
        {"one pixel too high", PngHeader(120, 1001), PictureSize{120, 1001}, false},
        {"gigabytes of pixels", PngHeader(36000, 36000), PictureSize{36000, 36000}, false},
        {"the largest sides a header holds", PngHeader(0xFFFFFFFF, 0xFFFFFFFF),
         PictureSize{0xFFFFFFFF, 0xFFFFFFFF}, false},
        {"cut within the height", PngHeader(120, 48).substr(0, 23), std::nullopt, false},
        {"only the signature", std::string(kSignature), std::nullopt, false},
        {"empty", "", std::nullopt, false},
        {"a GIF", std::string("GIF89a\x78\x00\x30\x00\xf0\x00\x00", 13), std::nullopt, false},
        {"another chunk first",
         std::string(kSignature) + std::string("\0\0\0\x0dIDAT", 8) + PngHeader(120, 48).substr(16),
         std::nullopt, false},
        {"a PNG signature that is damaged", "\x89PNG\n\r\x1a\n" + PngHeader(120, 48).substr(8),
         std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // PngSize reads only the header. A header cut at 23 bytes ends one byte short of the
        // height field (bytes 20 to 23), so it gives no size. "another chunk first" keeps bytes
        // from 16 on and changes only the chunk type.
        const std::optional<PictureSize> size = PngSize(c.bytes);
        ASSERT_EQ(size.has_value(), c.size.has_value());
        if (!size) continue;
        EXPECT_EQ(size->width, c.size->width);
        EXPECT_EQ(size->height, c.size->height);
        // FitsCaptcha is checked only for readable sizes: 1000 x 1000 fits, one more pixel on
        // either side does not, and 0xFFFFFFFF sides do not fit either.
        EXPECT_EQ(FitsCaptcha(*size), c.fits);
    }
}

}  // namespace
}  // namespace roomdesk
