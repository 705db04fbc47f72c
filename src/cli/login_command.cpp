#include "cli/login_command.h"

#include <CLI/CLI.hpp>

#include "cli/captcha_picture.h"
#include "cli/cookie_jar.h"
#include "form/main_window_layout.h"
#include "login/login.h"
#include "settings/atomic_file.h"
#include "settings/program_files.h"
#include "settings/settings_file.h"
#include "settings/settings_keys.h"
#include "text/encoding.h"
#include "web/web_session.h"

namespace roomdesk::cli {

namespace {

// The drawing's width on a terminal, in columns.
constexpr int kDrawingColumns = 60;

// The option's value, else the setting, else what the owner types; nothing when the input ended.
std::optional<Text> Credential(CliContext& context, const std::optional<std::string>& option,
                               std::string_view key, std::string_view prompt, bool secret) {
    if (option) return Utf8ToAnsi(*option);
    Text saved = ReadSetting(context.files.settings, kSettingsSection, key);
    if (!saved.empty()) return saved;
    Console& console = context.console;
    const std::optional<std::string> typed =
        secret ? console.ReadSecret(prompt) : console.ReadLine(prompt);
    if (!typed) return std::nullopt;
    return Utf8ToAnsi(*typed);
}

// Saves the picture, prints its path and, on a terminal, draws it.
void OfferCaptcha(CliContext& context, const Bytes& picture) {
    Console& console = context.console;
    if (!WriteFileAtomically(context.files.captcha, picture)) {
        console.Err() << "roomdesk-cli: cannot save the captcha picture to "
                      << PathText(context.files.captcha) << std::endl;
    } else {
        console.Out() << PathText(context.files.captcha) << std::endl;
    }
    if (!console.OutIsTerminal()) return;
    if (const std::optional<RgbPicture> decoded = DecodePng(picture)) {
        console.Out() << HalfBlockDrawing(*decoded, kDrawingColumns) << std::flush;
    }
}

// The captcha's digits as typed, without the blanks and tabs around them. An empty line asks
// again on a terminal; elsewhere (a script's input) it ends the login like the end of the input.
std::optional<std::string> CaptchaText(Console& console) {
    while (true) {
        std::optional<std::string> line = console.ReadLine("Captcha: ");
        if (!line) return std::nullopt;
        const std::size_t first = line->find_first_not_of(" \t");
        if (first != std::string::npos) {
            return line->substr(first, line->find_last_not_of(" \t") + 1 - first);
        }
        if (!console.InIsTerminal()) return std::nullopt;
    }
}

int ExitCodeOf(LoginVerdict verdict) {
    switch (verdict) {
        case LoginVerdict::kLoggedIn:
            return kDone;
        case LoginVerdict::kExchangeFailed:
            return kUnreachable;
        case LoginVerdict::kWrongCaptcha:
        case LoginVerdict::kWrongAccount:
        case LoginVerdict::kNone:
            break;
    }
    return kRefused;
}

}  // namespace

void LoginCommand::AddOptions(CLI::App& command) {
    command.add_option("--nickname", nickname_,
                       "the account (default: the settings file's, else asked)");
    command.add_option("--password", password_,
                       "the password (default: the settings file's, else asked without echo)");
}

int LoginCommand::Run(CliContext& context) {
    Console& console = context.console;
    const std::optional<Text> nickname =
        Credential(context, nickname_, kAccountKey, "Nickname: ", false);
    const std::optional<Text> password =
        nickname ? Credential(context, password_, kPasswordKey, "Password: ", true) : std::nullopt;
    if (!password) {
        console.Err() << "roomdesk-cli: no nickname or password given" << std::endl;
        return kUsage;
    }

    // A login starts a new session in this process; the jar keeps the working one until the
    // site has accepted this login, so a wrong captcha or an interrupted login loses nothing.
    ClearCookieStore();
    const std::unique_ptr<HeadlessWindow> window = SiteWindow(console);
    const Text failure = FetchCaptcha(*window, context.baseAddress);
    if (!failure.empty()) {
        SayOnError(console, failure);
        return kUnreachable;
    }
    const Bytes picture = window->Picture(kCaptchaBox).PictureBytes();
    if (picture.empty()) {
        console.Err() << "roomdesk-cli: the site sent no captcha picture" << std::endl;
        return kUnreachable;
    }
    OfferCaptcha(context, picture);
    const std::optional<std::string> digits = CaptchaText(console);
    if (!digits) {
        console.Err() << "roomdesk-cli: no captcha text given" << std::endl;
        return kUsage;
    }

    window->Edit(kAccountBox).SetText(*nickname);
    window->Edit(kPasswordBox).SetText(*password);
    window->Edit(kCaptchaTextBox).SetText(Utf8ToAnsi(*digits));
    const LoginVerdict verdict = Login(*window, context.baseAddress);
    if (verdict == LoginVerdict::kNone) {
        console.Err() << "roomdesk-cli: the site's reply holds no verdict; not logged in"
                      << std::endl;
    }
    if (verdict != LoginVerdict::kLoggedIn) return ExitCodeOf(verdict);
    if (!ReplaceSession(context.files, *nickname)) {
        console.Err() << "roomdesk-cli: logged in, but cannot save the session to "
                      << PathText(context.files.cookieJar) << std::endl;
        return kUnreachable;
    }
    return ExitCodeOf(verdict);
}

}  // namespace roomdesk::cli
