// The commands of roomdesk-cli, in the order of its --help. A new command is a class derived from
// Command (command.h) and one line here.
#pragma once

#include <memory>
#include <vector>

#include "cli/command.h"

namespace roomdesk::cli {

// One fresh object of every command: each keeps the option values of one command line.
std::vector<std::unique_ptr<Command>> AllCommands();

}  // namespace roomdesk::cli
