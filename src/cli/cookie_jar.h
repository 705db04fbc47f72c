// The cookie jar: the command line's session from one run to the next. Several runs may use it
// at once (a ranking in one terminal, a logout or a login as another account in the next), so
// every change to it is a read-modify-write under an exclusive lock, and a run writes back only
// the session it started from.
#pragma once

#include <filesystem>
#include <optional>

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

// Fills the process's cookie store from the jar at `jar`, emptying it first. Gives the jar's
// contents as read, to be handed to SaveSessionIfUnchanged; nothing when there is no jar.
std::optional<Bytes> LoadSession(const std::filesystem::path& jar);

// Writes the store's cookies to the jar, owner-only and atomically, but only while the jar still
// holds `loaded`, what LoadSession gave this run.
JarSave SaveSessionIfUnchanged(const std::filesystem::path& jar, const Bytes& loaded);

// Replaces the jar with the store's cookies whatever it holds: a login the site accepted. False
// when the jar could not be written.
bool ReplaceSession(const std::filesystem::path& jar);

enum class JarForget { kForgotten, kNone, kFailed };

// Deletes the jar and empties the store: kNone when there was no jar, kFailed when it stays (a
// folder that cannot be written).
JarForget ForgetSession(const std::filesystem::path& jar);

}  // namespace roomdesk::cli
