// roomdesk-cli login: the captcha and the login, as the window's login button does them.
#pragma once

#include <optional>
#include <string>

#include "cli/cli_context.h"

namespace roomdesk::cli {

struct LoginOptions {
    std::optional<std::string> nickname;  // UTF-8, as given on the command line
    std::optional<std::string> password;
};

// Takes the nickname and the password from the options, else from the settings file, else asks
// for them (the password without echo). Starts a fresh session, fetches a captcha, keeps the
// session in the cookie jar, saves the picture as kCaptchaName and prints its path; on a
// terminal also draws it. Reads the captcha digits as one line of standard input, logs in and
// keeps the session again. The site's verdict
// goes to standard error. kDone when logged in; kRefused for a wrong captcha, nickname or
// password, or a reply without a verdict; kUnreachable when the site could not be reached or
// sent no picture; kUsage when a value was not given.
int RunLogin(CliContext& context, const LoginOptions& options);

}  // namespace roomdesk::cli
