// The size a captcha picture claims, read from its header before anything decodes it: a
// picture's pixels decide how much memory a decoder takes, and a few hundred kilobytes of PNG
// can claim gigabytes of them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace roomdesk {

// No captcha is wider or higher than this; the site's are 120 x 48.
inline constexpr std::uint32_t kMaxCaptchaSide = 1000;

struct PictureSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The width and height in the header of PNG bytes (the signature, then the IHDR chunk); nothing
// when the bytes are no PNG or end within its header.
std::optional<PictureSize> PngSize(std::string_view bytes);

// Whether a picture of this size may be decoded as a captcha: neither side over kMaxCaptchaSide.
bool FitsCaptcha(PictureSize size);

}  // namespace roomdesk
