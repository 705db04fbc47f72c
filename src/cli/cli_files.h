// The files of the command line, all in the folder of the settings file (the user's
// configuration folder when the program is installed): the settings it shares with the window,
// the cookie jar that carries the login from one run to the next, the audit trail and the last
// captcha picture.
#pragma once

#include <filesystem>
#include <string_view>

namespace roomdesk::cli {

inline constexpr std::string_view kCookieJarName = "cookies.txt";
inline constexpr std::string_view kCaptchaName = "captcha.png";

struct CliFiles {
    std::filesystem::path settings;
    std::filesystem::path cookieJar;
    std::filesystem::path audit;
    std::filesystem::path captcha;
};

// The files that go with the settings file at `settingsPath`.
CliFiles CliFilesBeside(const std::filesystem::path& settingsPath);

}  // namespace roomdesk::cli
