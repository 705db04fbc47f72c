/*
 * Implements the options that several commands share: --format, restricted by CLI11 to three
 * names, and --yes, which otherwise leads to a prompt before a change goes ahead.
 */
#include "cli/command.h"

#include <CLI/CLI.hpp>

namespace roomdesk::cli {

void FormatOption::AddTo(CLI::App& command) {
    command.add_option("--format", name_, "table, csv or json")
        ->check(CLI::IsMember({"table", "csv", "json"}))
        ->capture_default_str();
}

RecordFormat FormatOption::Format() const {
    // The option takes no other name.
    return RecordFormatNamed(name_).value_or(RecordFormat::kTable);
}

void ConfirmOption::AddTo(CLI::App& command) {
    command.add_flag("--yes,-y", yes_, "do not ask for confirmation");
}

std::optional<int> ConfirmOption::Unconfirmed(Console& console, const std::string& question) const {
    if (yes_) return std::nullopt;
    // Without a terminal there is nobody to ask, so this is a usage error rather than reading an
    // answer from piped input.
    if (!console.InIsTerminal()) {
        console.Err() << "roomdesk-cli: not confirmed; give --yes when standard input is not a "
                         "terminal"
                      << std::endl;
        return kUsage;
    }
    const std::optional<std::string> answer = console.ReadLine(question + " [y/N] ");
    // Only "y", "Y" or "yes" confirm; "YES", an empty line or the end of input all lead to
    // kRefused.
    if (answer && (*answer == "y" || *answer == "Y" || *answer == "yes")) return std::nullopt;
    console.Err() << "Nothing was changed." << std::endl;
    return kRefused;
}

}  // namespace roomdesk::cli
