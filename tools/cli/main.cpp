// roomdesk-cli: the room owner's desk on the command line (see src/cli/cli_app.h).
#include <string>
#include <vector>

#include "cli/cli_app.h"
#include "process/crash_dumps.h"
#include "settings/program_files.h"
#include "web/web_session.h"

#ifdef _WIN32
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "text/encoding.h"
#endif

namespace {

// The arguments after the program's name, in UTF-8. Windows hands main() its arguments in the
// ANSI code page, so there they are taken from the command line's UTF-16 form.
std::vector<std::string> Arguments(int argc, char** argv) {
#ifdef _WIN32
    static_cast<void>(argc);
    static_cast<void>(argv);
    std::vector<std::string> args;
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    for (int i = 1; wide != nullptr && i < count; ++i) {
        args.push_back(roomdesk::Utf16ToMultiByte(reinterpret_cast<const char16_t*>(wide[i]),
                                                  roomdesk::CodePage::Utf8));
    }
    ::LocalFree(wide);
    return args;
#else
    return std::vector<std::string>(argv + 1, argv + argc);
#endif
}

}  // namespace

int main(int argc, char** argv) {
    roomdesk::DisableCrashDumps();
    roomdesk::InitWeb();
    roomdesk::cli::TerminalConsole console;
    return roomdesk::cli::RunCli(Arguments(argc, argv), console, roomdesk::ChooseProgramFiles());
}
