/*
 * Gives the commands their shared plumbing: a headless window whose message boxes go to standard
 * error, the history's notices gathered and said once per kind, and the login carried between runs
 * in the cookie jar. ResumeOrEnd loads the jar into the cookie store, sets context.session and
 * makes the jar's account the room's. KeepSession writes the store back only when that flag is
 * set, checking against the bytes kept in context.jarAsLoaded. Both depend on jarAsLoaded staying
 * exactly as it was read.
 */
#include "cli/cli_context.h"

#include <chrono>
#include <ostream>

#include "cli/terminal_text.h"
#include "text/encoding.h"

namespace roomdesk::cli {

std::unique_ptr<HeadlessWindow> SiteWindow(Console& console) {
    auto window = std::make_unique<HeadlessWindow>();
    window->SetSleeper([](std::chrono::milliseconds) {});
    // The hook captures the console by reference, so the console must outlive the returned window.
    window->SetMessageHook([&console](const Text& text) { SayOnError(console, text); });
    return window;
}

void NoteHistory(CliContext& context, std::vector<HistoryNotice> notices) {
    for (HistoryNotice& notice : notices) context.historyNotices.push_back(std::move(notice));
}

void SayHistory(CliContext& context) {
    // The recorder's own notices join those kept with NoteHistory, so both are said in the single
    // pass below.
    if (context.history) NoteHistory(context, context.history->TakeNotices());
    // A history that cannot be opened cannot record either: the recorder and a reader meet the
    // same fault, and it is said once.
    bool movedAsideSaid = false;
    bool unusableSaid = false;
    for (const HistoryNotice& notice : context.historyNotices) {
        // kCannotRecord and kCannotOpen share one flag: notices kCannotOpen, kMovedAside,
        // kCannotRecord, kMovedAside give two lines, the open failure and the first move.
        bool& said =
            notice.kind == HistoryNotice::Kind::kMovedAside ? movedAsideSaid : unusableSaid;
        if (said) continue;
        said = true;
        std::ostream& err = context.console.Err();
        switch (notice.kind) {
            case HistoryNotice::Kind::kMovedAside:
                err << "roomdesk-cli: the history file " << PathText(context.files.history)
                    << " was damaged; it was moved to " << PathText(notice.path)
                    << "; a new history takes its place";
                break;
            case HistoryNotice::Kind::kCannotRecord:
                err << "roomdesk-cli: the history could not record in "
                    << PathText(context.files.history);
                break;
            case HistoryNotice::Kind::kCannotOpen:
                err << "roomdesk-cli: the history " << PathText(notice.path) << " cannot be used";
                break;
        }
        // No character is kept from escaping here, unlike SayOnError's "\n", so even a line break
        // in the detail stays on the notice's one line.
        if (!notice.detail.empty()) err << ": " << EscapeControls(notice.detail, "");
        err << std::endl;
    }
    // Cleared so that a later call does not say the same notices again.
    context.historyNotices.clear();
}

void SayOnError(Console& console, std::string_view text) {
    // The text may quote the site (a nickname, a reply): its control characters are shown, not
    // obeyed; its line breaks stay.
    console.Err() << EscapeControls(AnsiToUtf8(text), "\n") << std::endl;
}

std::optional<ExitCode> ResumeOrEnd(CliContext& context) {
    const JarLoad load = LoadSession(context.files, context.jarAsLoaded);
    // Only a loaded jar counts as a session; KeepSession relies on this so that a missing, refused
    // or unreadable jar is never written over.
    context.session = load == JarLoad::kLoaded;
    switch (load) {
        case JarLoad::kLoaded:
            // JarAccount gives an empty account when the jar has no account line.
            context.room.SetAccount(JarAccount(context.jarAsLoaded));
            return std::nullopt;
        case JarLoad::kNone:
            // The site would answer with its login page: there is nothing to ask it.
            SayLoggedOut(context.console);
            return kLoggedOut;
        case JarLoad::kRefused:
            context.console.Err() << "roomdesk-cli: the session file "
                                  << PathText(context.files.cookieJar)
                                  << " is not a regular file of at most 1 MiB (a link, a FIFO or a "
                                     "device?); delete it and log in again"
                                  << std::endl;
            return kUnreachable;
        case JarLoad::kFailed:
            // A read failure leaves the switch for the generic message below, with the same exit
            // code as a refused jar.
            break;
    }
    context.console.Err() << "roomdesk-cli: cannot read the session file "
                          << PathText(context.files.cookieJar) << std::endl;
    return kUnreachable;
}

void SayLoggedOut(Console& console) {
    console.Err() << "roomdesk-cli: the login has expired or is missing; log in again "
                     "(roomdesk-cli login)"
                  << std::endl;
}

void KeepSession(const CliContext& context) {
    if (context.session &&
        SaveSessionIfUnchanged(context.files, context.jarAsLoaded) == JarSave::kFailed) {
        context.console.Err() << "roomdesk-cli: cannot save the session to "
                              << PathText(context.files.cookieJar) << std::endl;
    }
}

}  // namespace roomdesk::cli
