#include "cli/cli_context.h"

#include <chrono>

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
    console.Err() << AnsiToUtf8(text) << std::endl;
}

void ResumeSession(CliContext& context) {
    context.session = LoadSession(context.files);
    // The site answers all the same, with pages that hold nothing of the room.
    if (!context.session) {
        context.console.Err()
            << "roomdesk-cli: no session is kept; log in first (roomdesk-cli login)" << std::endl;
    }
}

void KeepSession(const CliContext& context) {
    if (context.session && !SaveSession(context.files)) {
        context.console.Err() << "roomdesk-cli: cannot save the session to "
                              << PathText(context.files.cookieJar) << std::endl;
    }
}

}  // namespace roomdesk::cli
