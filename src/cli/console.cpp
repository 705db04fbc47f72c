#include "cli/console.h"

#include <termios.h>
#include <unistd.h>

#include <iostream>

namespace roomdesk::cli {

namespace {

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

bool TerminalConsole::InIsTerminal() const { return ::isatty(STDIN_FILENO) == 1; }
bool TerminalConsole::OutIsTerminal() const { return ::isatty(STDOUT_FILENO) == 1; }
bool TerminalConsole::ErrIsTerminal() const { return ::isatty(STDERR_FILENO) == 1; }

}  // namespace roomdesk::cli
