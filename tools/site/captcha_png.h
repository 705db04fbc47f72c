#pragma once

#include <cstdint>
#include <random>
#include <string>

namespace roomdesk::site {

inline constexpr int kCaptchaWidth = 120;
inline constexpr int kCaptchaHeight = 48;

// A 120x48 RGB PNG showing `digits` (0-9 only; other characters are left blank) in a scaled
// bitmap font, each digit with its own colour and a small vertical jitter, crossed by a few
// thin noise lines that a person reads through.
std::string DrawCaptchaPng(const std::string& digits, std::mt19937& random);

// A complete, valid PNG of `width` x `height` white pixels, one bit each: a picture of a few
// hundred kilobytes that claims gigabytes once decoded at 24 bits a pixel.
std::string BlankPng(std::uint32_t width, std::uint32_t height);

}  // namespace roomdesk::site
