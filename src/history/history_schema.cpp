#include "history/history_schema.h"

#include <string>

#include "history/sqlite_handle.h"

namespace roomdesk {

namespace {

// A ranking's viewers and a roster's administrators are rows of their own, in their list's
// order, removed with their ranking or roster.
constexpr SchemaStep kSteps[] = {
    {1, R"sql(
CREATE TABLE rankings(
    id INTEGER PRIMARY KEY,
    period TEXT NOT NULL,
    range_first TEXT NOT NULL,
    range_last TEXT NOT NULL,
    finished_at INTEGER NOT NULL,
    started_by TEXT NOT NULL,
    complete INTEGER NOT NULL,
    viewers INTEGER NOT NULL,
    gifts INTEGER NOT NULL,
    sum INTEGER NOT NULL);
CREATE INDEX rankings_of_range ON rankings(period, range_first, id);
CREATE TABLE ranking_viewers(
    ranking INTEGER NOT NULL REFERENCES rankings(id) ON DELETE CASCADE,
    position INTEGER NOT NULL,
    place INTEGER NOT NULL,
    nickname TEXT NOT NULL,
    total INTEGER NOT NULL,
    PRIMARY KEY(ranking, position)) WITHOUT ROWID;
CREATE TABLE rosters(
    id INTEGER PRIMARY KEY,
    checked_at INTEGER NOT NULL,
    complete INTEGER NOT NULL);
CREATE TABLE roster_administrators(
    roster INTEGER NOT NULL REFERENCES rosters(id) ON DELETE CASCADE,
    position INTEGER NOT NULL,
    uid TEXT NOT NULL,
    nickname TEXT NOT NULL,
    date TEXT NOT NULL,
    PRIMARY KEY(roster, position)) WITHOUT ROWID;
)sql"},
    // Two accounts never mix: each record says whose it is; what came before is nobody's ('').
    {2, R"sql(
ALTER TABLE rankings ADD COLUMN account TEXT NOT NULL DEFAULT '';
ALTER TABLE rosters ADD COLUMN account TEXT NOT NULL DEFAULT '';
DROP INDEX rankings_of_range;
CREATE INDEX rankings_of_range ON rankings(account, period, range_first, id);
CREATE INDEX rankings_by_age ON rankings(finished_at, account, period, range_first);
CREATE INDEX rankings_by_last_day ON rankings(account, period, range_last, range_first);
CREATE INDEX rosters_of_account ON rosters(account, id);
)sql"},
};

}  // namespace

std::span<const SchemaStep> HistorySchemaSteps() { return kSteps; }

int CurrentHistoryVersion() { return kSteps[std::size(kSteps) - 1].version; }

const std::vector<std::string>& HistoryTables() {
    static const std::vector<std::string> tables = {"ranking_viewers", "rankings",
                                                    "roster_administrators", "rosters"};
    return tables;
}

void MigrateHistory(sqlite3* db, int fromVersion, int toVersion) {
    for (const SchemaStep& step : kSteps) {
        if (step.version > fromVersion && step.version <= toVersion) Execute(db, step.sql);
    }
    // PRAGMA takes no bound parameters; both values are numbers of ours.
    Execute(db, ("PRAGMA application_id = " + std::to_string(kHistoryApplicationId) +
                 "; PRAGMA user_version = " + std::to_string(toVersion) + ";")
                    .c_str());
}

}  // namespace roomdesk
