// The cookie jar: the command line's session from one run to the next. Several runs may use it
// at once (a ranking in one terminal, a logout or a login as another account in the next), so
// every change to it is a read-modify-write under an exclusive lock, and a run writes back only
// the session it started from.
#pragma once

#include <string_view>

#include "settings/program_files.h"
#include "text/text_ops.h"

namespace roomdesk::cli {

// What became of a run's session at its end.
enum class JarSave {
    kSaved,             // the jar now holds the store's cookies
    kUnchanged,         // the store held what the jar holds: nothing was written
    kChangedMeanwhile,  // another run logged in (or saved) since: its session stands
    kDeletedMeanwhile,  // another run logged out since: the jar stays deleted
    kFailed,            // the jar could not be written
};

// The jar is `files.cookieJar`, its lock `files.cookieJarLock`. Neither is ever opened through a
// link: a link in the jar's place is replaced by the next write, never written through, and one
// in the lock's place means no lock, so nothing is written.

enum class JarLoad {
    kLoaded,   // the store holds the jar's cookies
    kNone,     // there is no jar: no session is kept
    kRefused,  // the jar is no regular file (a link, a FIFO, a device) or larger than 1 MiB
    kFailed,   // the jar could not be read
};

// Fills the process's cookie store from the jar, emptying it first. `loaded` receives the
// jar's contents as read, to be handed to SaveSessionIfUnchanged (empty unless kLoaded).
JarLoad LoadSession(const ProgramFiles& files, Bytes& loaded);

// Writes the store's cookies to the jar, owner-only and atomically, but only while the jar still
// holds `loaded`, what LoadSession gave this run.
JarSave SaveSessionIfUnchanged(const ProgramFiles& files, const Bytes& loaded);

// Replaces the jar with the store's cookies whatever it holds: a login the site accepted, of the
// nickname `account`, which the jar keeps beside the cookies. False when the jar could not be
// written.
bool ReplaceSession(const ProgramFiles& files, std::string_view account);

// The account of the login that the jar's contents `jar` keep (ReplaceSession); empty for a jar
// that names none.
Text JarAccount(std::string_view jar);

enum class JarForget { kForgotten, kNone, kFailed };

// Deletes the jar and empties the store: kNone when there was no jar, kFailed when it stays (a
// folder that cannot be written).
JarForget ForgetSession(const ProgramFiles& files);

}  // namespace roomdesk::cli
