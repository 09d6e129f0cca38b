/*
 * Wraps a prepared SQLite statement: the constructor prepares it, Bind fills positions in order,
 * and Step or Run executes it. The column getters read the current row, and Reset readies the
 * statement for reuse. A statement that failed to prepare stays null, and binding or stepping it
 * then does nothing or returns SQLITE_MISUSE.
 */
#include "core/history/Sqlite.h"

namespace quillon {

Statement::Statement(sqlite3* db, std::string_view sql) {
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) !=
        SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

void Statement::Reset() {
    if (!stmt_) return;
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    // Counting restarts, so the next Bind fills position 1 again.
    bound_ = 0;
}

int Statement::Step() {
    return stmt_ ? sqlite3_step(stmt_) : SQLITE_MISUSE;
}

bool Statement::Run() {
    int rc = Step();
    while (rc == SQLITE_ROW)
        rc = Step();
    if (stmt_) sqlite3_reset(stmt_);  // a kept statement holds no lock between runs
    return rc == SQLITE_DONE;
}

std::int64_t Statement::Int(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

std::string Statement::Text(int column) const {
    const auto* text = sqlite3_column_text(stmt_, column);
    if (!text) return {};
    // Text is fetched before its byte count, so the count matches the converted text; using the
    // count keeps embedded NUL bytes.
    return {reinterpret_cast<const char*>(text),
            static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))};
}

bool Statement::IsNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

void Statement::BindOne(int index, std::int64_t value) {
    if (stmt_) sqlite3_bind_int64(stmt_, index, value);
}

void Statement::BindOne(int index, const std::string& value) {
    if (stmt_)
        sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()),
                          SQLITE_TRANSIENT);
}

int Execute(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

bool IsDamage(int code) {
    // The low byte of an extended result code is its primary code, so extended corruption codes
    // also count as damage.
    const int primary = code & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

}  // namespace quillon
