/*
 * Reads a PNG's claimed width and height straight from its fixed header bytes and checks them
 * against the captcha limit, without decoding any pixels.
 */
#include "login/captcha_size.h"

namespace roomdesk {

namespace {

constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";
// The first chunk of every PNG: its length (13), its type, then width and height.
constexpr std::string_view kHeaderChunk{"\0\0\0\x0dIHDR", 8};
constexpr std::size_t kWidthAt = kPngSignature.size() + kHeaderChunk.size();

// Reads four bytes, most significant first, so 00 00 00 78 gives 120. The caller makes sure the
// four bytes lie inside the data.
std::uint32_t BigEndianAt(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

}  // namespace

std::optional<PictureSize> PngSize(std::string_view bytes) {
    // The eight bytes of width and height must follow the signature and the IHDR prefix, or
    // nothing is read.
    if (bytes.size() < kWidthAt + 8 || !bytes.starts_with(kPngSignature) ||
        bytes.substr(kPngSignature.size(), kHeaderChunk.size()) != kHeaderChunk) {
        return std::nullopt;
    }
    return PictureSize{BigEndianAt(bytes, kWidthAt), BigEndianAt(bytes, kWidthAt + 4)};
}

bool FitsCaptcha(PictureSize size) {
    return size.width <= kMaxCaptchaSide && size.height <= kMaxCaptchaSide;
}

}  // namespace roomdesk
