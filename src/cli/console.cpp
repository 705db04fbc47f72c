#include "cli/console.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <termios.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <iostream>

namespace roomdesk::cli {

namespace {

#ifdef _WIN32
bool IsTerminal(std::FILE* stream) { return ::_isatty(::_fileno(stream)) != 0; }

// Switches the console's echo off for its lifetime, when standard input is a console.
class EchoOff {
public:
    EchoOff() : input_(::GetStdHandle(STD_INPUT_HANDLE)) {
        if (::GetConsoleMode(input_, &saved_) == 0) return;
        active_ = ::SetConsoleMode(input_, saved_ & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)) != 0;
    }
    ~EchoOff() {
        if (active_) ::SetConsoleMode(input_, saved_);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    HANDLE input_;
    DWORD saved_ = 0;
    bool active_ = false;
};
#else
bool IsTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)) == 1; }

// Switches the terminal's echo off for its lifetime, when standard input is a terminal.
class EchoOff {
public:
    EchoOff() {
        if (::tcgetattr(STDIN_FILENO, &saved_) != 0) return;
        termios quiet = saved_;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        active_ = ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    }
    ~EchoOff() {
        if (active_) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    termios saved_{};
    bool active_ = false;
};
#endif

std::optional<std::string> ReadStandardLine() {
    std::string line;
    if (!std::getline(std::cin, line)) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

}  // namespace

std::ostream& TerminalConsole::Out() { return std::cout; }
std::ostream& TerminalConsole::Err() { return std::cerr; }

std::optional<std::string> TerminalConsole::ReadLine(std::string_view prompt) {
    if (InIsTerminal()) std::cerr << prompt << std::flush;
    return ReadStandardLine();
}

std::optional<std::string> TerminalConsole::ReadSecret(std::string_view prompt) {
    if (!InIsTerminal()) return ReadStandardLine();
    std::cerr << prompt << std::flush;
    std::optional<std::string> line;
    {
        const EchoOff quiet;
        line = ReadStandardLine();
    }
    // The Enter that ended the line was not echoed either.
    std::cerr << std::endl;
    return line;
}

TerminalConsole::TerminalConsole() {
#ifdef _WIN32
    // Output is UTF-8 as on Linux, byte for byte: no line end is translated, and a console shows
    // it as UTF-8; input comes in UTF-8 too.
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
    ::SetConsoleOutputCP(CP_UTF8);
    ::SetConsoleCP(CP_UTF8);
#endif
}

bool TerminalConsole::InIsTerminal() const { return IsTerminal(stdin); }
bool TerminalConsole::OutIsTerminal() const { return IsTerminal(stdout); }
bool TerminalConsole::ErrIsTerminal() const { return IsTerminal(stderr); }

}  // namespace roomdesk::cli
