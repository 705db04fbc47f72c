/*
 * Wraps SQLite's C calls so that each failing result code becomes a thrown SqliteFailure with the
 * most precise code available. Statements are prepared once as persistent, then bound, stepped,
 * reset and read through SqliteStatement; Execute and QueryInt serve one-shot SQL.
 */
#include "history/sqlite_handle.h"

namespace roomdesk {

void ThrowSqlite(sqlite3* db, int code) {
    // Without a connection only the returned code is known.
    const int extended = db != nullptr ? sqlite3_extended_errcode(db) : code;
    // The connection's last code is the call's own unless the call failed before reaching it.
    const int reported = (extended & 0xff) == (code & 0xff) ? extended : code;
    throw SqliteFailure{reported, db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code)};
}

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql) : db_(db) {
    sqlite3_stmt* statement = nullptr;
    // The length is passed, so `sql` need not end in a null byte.
    const int code = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()),
                                        SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    // Taken before the check, so whatever SQLite handed back is finalized even when ThrowSqlite
    // throws.
    statement_.reset(statement);
    if (code != SQLITE_OK) ThrowSqlite(db, code);
}

SqliteStatement& SqliteStatement::Bind(int index, std::int64_t value) {
    const int code = sqlite3_bind_int64(statement_.get(), index, value);
    if (code != SQLITE_OK) ThrowSqlite(db_, code);
    return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so `text` need not outlive this call.
    const int code = sqlite3_bind_text64(statement_.get(), index, text.data(), text.size(),
                                         SQLITE_TRANSIENT, SQLITE_UTF8);
    if (code != SQLITE_OK) ThrowSqlite(db_, code);
    return *this;
}

bool SqliteStatement::Step() {
    const int code = sqlite3_step(statement_.get());
    if (code == SQLITE_ROW) return true;
    if (code == SQLITE_DONE) return false;
    // The statement's own failure, then ready for the next run.
    sqlite3_reset(statement_.get());
    // ThrowSqlite never returns, so no value follows.
    ThrowSqlite(db_, code);
}

void SqliteStatement::Run() {
    while (Step()) {
    }
}

void SqliteStatement::Reset() {
    sqlite3_reset(statement_.get());
    // sqlite3_reset alone keeps the bound values; clearing sets every parameter back to NULL.
    sqlite3_clear_bindings(statement_.get());
}

std::int64_t SqliteStatement::Int(int column) const {
    return sqlite3_column_int64(statement_.get(), column);
}

std::string SqliteStatement::Text(int column) const {
    // The bytes first, then their count, as SQLite asks.
    const auto* bytes =
        reinterpret_cast<const char*>(sqlite3_column_text(statement_.get(), column));
    const int size = sqlite3_column_bytes(statement_.get(), column);
    // A NULL column reads as an empty string, the same as empty text.
    return bytes != nullptr ? std::string(bytes, static_cast<std::size_t>(size)) : std::string();
}

void Execute(sqlite3* db, const char* sql) {
    const int code = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) ThrowSqlite(db, code);
}

std::int64_t QueryInt(sqlite3* db, const char* sql) {
    SqliteStatement statement(db, sql);
    // A statement that yields no row reads as 0.
    return statement.Step() ? statement.Int(0) : 0;
}

}  // namespace roomdesk
