// What the process sets about itself before it reads a password: a crash leaves no picture of its
// memory behind (a core file, a crash report's dump), since that memory holds the password.
#pragma once

namespace roomdesk {

// Called first thing in main, before any thread starts. On Linux the process is made not
// dumpable and its core file limit 0: a crash writes no core file, and no other process of the
// user may read its memory. On Windows no fault dialog, no crash report with the process's heap,
// and an unhandled exception ends the process at once, before any report is made.
void DisableCrashDumps();

}  // namespace roomdesk
