#include "cli/console.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <iterator>
#endif

#include <cstdio>
#include <iostream>

namespace roomdesk::cli {

namespace {

#ifdef _WIN32
bool IsTerminal(std::FILE* stream) { return ::_isatty(::_fileno(stream)) != 0; }

// The console's mode while echo is off, for the Ctrl+C handler.
HANDLE echoInput = nullptr;
DWORD echoSaved = 0;

// Ctrl+C, Ctrl+Break or the console closing while echo is off: the mode is restored before the
// default handler ends the process.
BOOL WINAPI RestoreEchoOnStop(DWORD) {
    ::SetConsoleMode(echoInput, echoSaved);
    return FALSE;
}

// Switches the console's echo off for its lifetime, when standard input is a console; a stop
// (Ctrl+C) meanwhile leaves the console as it was found.
class EchoOff {
public:
    EchoOff() : input_(::GetStdHandle(STD_INPUT_HANDLE)) {
        if (::GetConsoleMode(input_, &saved_) == 0) return;
        echoInput = input_;
        echoSaved = saved_;
        ::SetConsoleCtrlHandler(RestoreEchoOnStop, TRUE);
        active_ = ::SetConsoleMode(input_, saved_ & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)) != 0;
    }
    ~EchoOff() {
        if (active_) ::SetConsoleMode(input_, saved_);
        if (echoInput != nullptr) ::SetConsoleCtrlHandler(RestoreEchoOnStop, FALSE);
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

// The signals that end the program while it waits for a line: each restores the terminal first.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The terminal's settings before echo went off, for the signal handler.
termios echoSaved{};

void RestoreEchoAndStop(int signal) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &echoSaved);
    // Ends the process as the signal would have: it is delivered again, with its default action,
    // once this handler returns.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// Switches the terminal's echo off for its lifetime, when standard input is a terminal; a stop
// signal meanwhile (Ctrl+C at the password prompt) leaves the terminal as it was found.
class EchoOff {
public:
    EchoOff() {
        if (::tcgetattr(STDIN_FILENO, &saved_) != 0) return;
        echoSaved = saved_;
        struct sigaction restore {};
        restore.sa_handler = RestoreEchoAndStop;
        ::sigemptyset(&restore.sa_mask);
        for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
            ::sigaction(kStopSignals[i], nullptr, &before_[i]);
            // A signal ignored (nohup) stays ignored.
            if (before_[i].sa_handler != SIG_IGN) ::sigaction(kStopSignals[i], &restore, nullptr);
        }
        handlers_ = true;
        termios quiet = saved_;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        active_ = ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    }
    ~EchoOff() {
        if (active_) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
        if (!handlers_) return;
        for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
            ::sigaction(kStopSignals[i], &before_[i], nullptr);
        }
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    termios saved_{};
    struct sigaction before_[std::size(kStopSignals)]{};
    bool handlers_ = false;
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
