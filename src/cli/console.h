// What the command line needs of its surroundings: standard output for data, standard error for
// messages, lines read from standard input, and whether each of them is a terminal.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace roomdesk::cli {

class Console {
public:
    virtual ~Console() = default;

    virtual std::ostream& Out() = 0;
    virtual std::ostream& Err() = 0;
    // One line of standard input without its line end; nothing at the end of the input. On a
    // terminal `prompt` goes to standard error first.
    virtual std::optional<std::string> ReadLine(std::string_view prompt) = 0;
    // As ReadLine, but a terminal does not echo what is typed.
    virtual std::optional<std::string> ReadSecret(std::string_view prompt) = 0;

    virtual bool InIsTerminal() const = 0;
    virtual bool OutIsTerminal() const = 0;
    virtual bool ErrIsTerminal() const = 0;
};

// The process's own standard streams.
class TerminalConsole final : public Console {
public:
    TerminalConsole();
    std::ostream& Out() override;
    std::ostream& Err() override;
    std::optional<std::string> ReadLine(std::string_view prompt) override;
    std::optional<std::string> ReadSecret(std::string_view prompt) override;
    bool InIsTerminal() const override;
    bool OutIsTerminal() const override;
    bool ErrIsTerminal() const override;
};

}  // namespace roomdesk::cli
