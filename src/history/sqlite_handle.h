// Move-only owners of SQLite's connection and prepared statement, and a statement's few calls
// with bound parameters: values never enter the text of SQL.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace roomdesk {

struct SqliteClose {
    // sqlite3_close_v2 lets the connection go once its last statement is finalized.
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct SqliteFinalize {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

using SqliteConnection = std::unique_ptr<sqlite3, SqliteClose>;
using SqliteStatementHandle = std::unique_ptr<sqlite3_stmt, SqliteFinalize>;

// What SQLite said when a call failed: its extended result code and its message.
struct SqliteFailure {
    int code;
    std::string message;

    // SQLite's primary result code (SQLITE_CORRUPT, SQLITE_BUSY, ...).
    int Primary() const { return code & 0xff; }
};

// Throws the failure of the last call on `db` that returned `code`.
[[noreturn]] void ThrowSqlite(sqlite3* db, int code);

// One prepared statement of a connection. Calls that fail throw SqliteFailure.
class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, std::string_view sql);

    // Parameters count from 1, as in SQLite.
    SqliteStatement& Bind(int index, std::int64_t value);
    SqliteStatement& Bind(int index, std::string_view text);  // UTF-8, byte for byte

    // Steps once: true while a row is there to read.
    bool Step();
    // Steps to the end: for a statement that returns no rows.
    void Run();
    // Makes the statement ready to run again, its parameters cleared.
    void Reset();

    std::int64_t Int(int column) const;
    std::string Text(int column) const;

private:
    sqlite3* db_;
    SqliteStatementHandle statement_;
};

// Runs `sql`, one or more statements without parameters; throws SqliteFailure.
void Execute(sqlite3* db, const char* sql);

// The single integer the one-row statement `sql` returns (a PRAGMA's value); throws SqliteFailure.
std::int64_t QueryInt(sqlite3* db, const char* sql);

}  // namespace roomdesk
