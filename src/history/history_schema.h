// The layout of the history file and the steps that bring an older file up to it.
//
// A file of ours carries kHistoryApplicationId (PRAGMA application_id) and the number of the last
// step it went through (PRAGMA user_version). A new file goes through every step; a file of an
// older roomdesk through the steps after its number, each once, in one transaction.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace roomdesk {

// "rdHi": the history files of roomdesk, whatever their version.
inline constexpr std::int64_t kHistoryApplicationId = 0x72644869;

struct SchemaStep {
    int version;      // user_version once the step is done
    const char* sql;  // the statements of the step
};

// The steps in order; the last one's version is the current one.
std::span<const SchemaStep> HistorySchemaSteps();
int CurrentHistoryVersion();

// The tables of every version so far, by name, sorted: a file of ours with others is damaged.
// (A step that adds or drops a table makes this a list per version.)
const std::vector<std::string>& HistoryTables();

// Runs the steps after `fromVersion` on `db`, inside the caller's transaction, and sets
// application_id and user_version to the last one's; throws SqliteFailure.
void MigrateHistory(sqlite3* db, int fromVersion, int toVersion = CurrentHistoryVersion());

}  // namespace roomdesk
