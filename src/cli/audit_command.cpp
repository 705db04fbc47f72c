#include "cli/audit_command.h"

#include <optional>
#include <string>

#include "audit/audit_log.h"
#include "settings/program_files.h"

namespace roomdesk::cli {

AuditCommand::AuditCommand()
    : Command("audit", "every grant and removal attempted, from the window and the command line") {}

void AuditCommand::AddOptions(CLI::App& command) { format_.AddTo(command); }

int AuditCommand::Run(CliContext& context) {
    Console& console = context.console;
    // A table's columns are as wide as their widest cell: the file is read once to measure
    // them, then again to write it a line at a time, so that no file is held whole.
    std::optional<TableWidths> widths;
    if (format_.Format() == RecordFormat::kTable) {
        widths.emplace(kAuditKeys);
        ReadAuditFile(context.files.audit,
                      [&widths](nlohmann::ordered_json&& entry) { widths->Add(entry); });
    }
    RecordWriter writer = widths ? RecordWriter(console.Out(), *widths)
                                 : RecordWriter(console.Out(), format_.Format(), kAuditKeys);
    const AuditReading reading = ReadAuditFile(
        context.files.audit, [&writer](nlohmann::ordered_json&& entry) { writer.Add(entry); });
    writer.Finish();
    if (reading.unreadableLines > 0) {
        // The rest is shown all the same: a line cut short by a crash loses only itself.
        std::string where;
        for (const std::size_t number : reading.firstUnreadable) {
            where += (where.empty() ? "" : ", ") + std::to_string(number);
        }
        if (reading.unreadableLines > reading.firstUnreadable.size()) where += ", …";
        console.Err() << "roomdesk-cli: " << reading.unreadableLines << " line"
                      << (reading.unreadableLines == 1 ? "" : "s") << " of "
                      << PathText(context.files.audit) << " could not be read (line"
                      << (reading.unreadableLines == 1 ? " " : "s ") << where << ")" << std::endl;
    }
    if (reading.failed) {
        console.Err() << "roomdesk-cli: cannot read " << PathText(context.files.audit)
                      << (reading.refused ? ": not a regular file of at most 64 MiB" : "")
                      << std::endl;
        return kUnreachable;
    }
    return kDone;
}

}  // namespace roomdesk::cli
