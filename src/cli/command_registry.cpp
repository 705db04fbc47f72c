/*
 * Builds the command list in --help order, one new object per command. Each call gives independent
 * objects, so the option values parsed into one list never reach another. The position of a push
 * here sets where its command appears in the program's help.
 */
#include "cli/command_registry.h"

#include "cli/admin_commands.h"
#include "cli/audit_command.h"
#include "cli/board_command.h"
#include "cli/history_command.h"
#include "cli/login_command.h"
#include "cli/logout_command.h"
#include "cli/rank_command.h"

namespace roomdesk::cli {

std::vector<std::unique_ptr<Command>> AllCommands() {
    std::vector<std::unique_ptr<Command>> commands;
    commands.push_back(std::make_unique<LoginCommand>());
    commands.push_back(std::make_unique<RankCommand>());
    commands.push_back(std::make_unique<BoardCommand>());
    commands.push_back(std::make_unique<HistoryCommand>());
    commands.push_back(std::make_unique<AdminsCommand>());
    commands.push_back(std::make_unique<GrantCommand>());
    commands.push_back(std::make_unique<RemoveCommand>());
    commands.push_back(std::make_unique<AuditCommand>());
    commands.push_back(std::make_unique<LogoutCommand>());
    return commands;
}

}  // namespace roomdesk::cli
