#include "cli/cli_context.h"

#include <chrono>

#include "cli/terminal_text.h"
#include "settings/settings_path.h"
#include "text/encoding.h"

namespace roomdesk::cli {

std::unique_ptr<HeadlessWindow> SiteWindow(Console& console) {
    auto window = std::make_unique<HeadlessWindow>();
    window->SetSleeper([](std::chrono::milliseconds) {});
    window->SetMessageHook([&console](const Text& text) { SayOnError(console, text); });
    return window;
}

void SayOnError(Console& console, std::string_view text) {
    // The text may quote the site (a nickname, a reply): its control characters are shown, not
    // obeyed; its line breaks stay.
    console.Err() << EscapeControls(AnsiToUtf8(text), "\n") << std::endl;
}

bool ResumeSession(CliContext& context) {
    std::optional<Bytes> loaded = LoadSession(context.files.cookieJar);
    context.session = loaded.has_value();
    context.jarAsLoaded = std::move(loaded).value_or(Bytes());
    // The site would answer with its login page: there is nothing to ask it.
    if (!context.session) SayLoggedOut(context.console);
    return context.session;
}

void SayLoggedOut(Console& console) {
    console.Err() << "roomdesk-cli: the login has expired or is missing; log in again "
                     "(roomdesk-cli login)"
                  << std::endl;
}

void KeepSession(const CliContext& context) {
    if (context.session &&
        SaveSessionIfUnchanged(context.files.cookieJar, context.jarAsLoaded) == JarSave::kFailed) {
        context.console.Err() << "roomdesk-cli: cannot save the session to "
                              << PathText(context.files.cookieJar) << std::endl;
    }
}

}  // namespace roomdesk::cli
