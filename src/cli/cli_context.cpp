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

void ResumeSession(CliContext& context) {
    std::optional<Bytes> loaded = LoadSession(context.files.cookieJar);
    context.session = loaded.has_value();
    context.jarAsLoaded = std::move(loaded).value_or(Bytes());
    // The site answers all the same, with pages that hold nothing of the room.
    if (!context.session) {
        context.console.Err()
            << "roomdesk-cli: no session is kept; log in first (roomdesk-cli login)" << std::endl;
    }
}

void KeepSession(const CliContext& context) {
    if (context.session &&
        SaveSessionIfUnchanged(context.files.cookieJar, context.jarAsLoaded) == JarSave::kFailed) {
        context.console.Err() << "roomdesk-cli: cannot save the session to "
                              << PathText(context.files.cookieJar) << std::endl;
    }
}

}  // namespace roomdesk::cli
