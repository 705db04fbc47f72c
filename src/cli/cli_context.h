// What every command of the command line works with, and the exit codes they end with.
#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "cli/console.h"
#include "cli/cookie_jar.h"
#include "headless/headless_window.h"
#include "history/history_recorder.h"
#include "ranking/rank_period.h"
#include "room/room_state.h"
#include "settings/program_files.h"
#include "text/text_ops.h"

namespace roomdesk::cli {

enum ExitCode : int {
    kDone = 0,
    kRefused = 1,      // the site refused (or the owner did not confirm)
    kUsage = 2,        // the command line was wrong
    kUnreachable = 3,  // the site could not be reached or answered with an error
    kLoggedOut = 4,    // no session is kept, or the site no longer knows it: log in first
    kOutputLost = 5,   // what the command had to write did not reach standard output
};

struct CliContext {
    Console& console;
    ProgramFiles files;    // see settings/program_files.h
    Text baseAddress;      // the site's address, without a trailing "/"
    int pagesInFlight;     // pages of a ranking or a roster asked for at once (key 并发)
    bool session = false;  // a session is kept in the cookie jar
    Bytes jarAsLoaded;     // what the jar held when this run loaded it
    RoomState room{};      // what the command finished: its ranking or its roster
    TodayFunction today = TodayLocalDate;  // the date an update asks the site for
    // Records what the room finishes; null when there is no history file to keep.
    HistoryRecorder* history = nullptr;
    // What the history had to tell, said on standard error when the command ends (SayHistory).
    std::vector<HistoryNotice> historyNotices{};
};

// Keeps the notices for SayHistory.
void NoteHistory(CliContext& context, std::vector<HistoryNotice> notices);
// Says on standard error what the history had to tell, the recorder's notices and those kept
// with NoteHistory: the file moved aside once, and once that the history could not be used
// (opened or written), whichever met it first.
void SayHistory(CliContext& context);

// A headless main window for one command: every message box it would show is written to
// standard error at once, in UTF-8, and its pauses (the finishing's two seconds, which only pace
// what a person sees) return at once.
std::unique_ptr<HeadlessWindow> SiteWindow(Console& console);

// Writes a text of the system code page to standard error as a line of UTF-8.
void SayOnError(Console& console, std::string_view text);

// Fills the cookie store from the jar (LoadSession), notes whether there was a session and makes
// the jar's account the room's. When there is none to work with, says why on standard error and
// gives the exit code the command ends with, without asking the site anything: kLoggedOut when
// no session is kept
// (SayLoggedOut), kUnreachable when the jar cannot be read or is refused (a link, a FIFO, a
// device, larger than 1 MiB).
std::optional<ExitCode> ResumeOrEnd(CliContext& context);
// Says on standard error that the login expired or is missing and how to log in.
void SayLoggedOut(Console& console);
// Saves the cookie store for the next run when there is a session (what the site set during
// this run may have changed it) and the jar still holds the session this run loaded, and says so
// on standard error when that failed. Without a session nothing is written, and neither when
// another run logged out or logged in meanwhile: its jar (or its logout) stands.
void KeepSession(const CliContext& context);

}  // namespace roomdesk::cli
