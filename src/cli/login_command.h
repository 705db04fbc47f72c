// roomdesk-cli login: the captcha and the login, as the window's login button does them.
#pragma once

#include <optional>
#include <string>

#include "cli/command.h"

namespace roomdesk::cli {

class LoginCommand final : public Command {
public:
    LoginCommand()
        : Command("login",
                  "log in with nickname, password and captcha; the session is kept until logout") {}
    // --nickname and --password, UTF-8.
    void AddOptions(CLI::App& command) override;
    // Takes the nickname and the password from the options, else from the settings file, else
    // asks for them (the password without echo). Starts a fresh session, fetches a captcha,
    // saves the picture as kCaptchaName and prints its path; on a terminal also draws it. Reads
    // the captcha digits as one line of standard input and logs in; the session replaces the
    // one in the cookie jar only when the site accepted the login. The site's verdict goes to
    // standard error. kDone when logged in; kRefused for a wrong captcha, nickname or password,
    // or a reply without a verdict; kUnreachable when the site could not be reached or sent no
    // picture, or the session could not be saved; kUsage when a value was not given.
    int Run(CliContext& context) override;

private:
    std::optional<std::string> nickname_;
    std::optional<std::string> password_;
};

}  // namespace roomdesk::cli
