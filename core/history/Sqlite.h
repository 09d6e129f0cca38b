// A thin hold on SQLite's C API: a prepared statement that binds by position and finalises
// itself, and the connection's last error.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace quillon {

class Statement {
public:
    Statement(sqlite3* db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Ok() const { return stmt_ != nullptr; }
    // Binds the values to the next positions (from 1 on, continuing over calls); text is
    // copied.
    template <typename... Values>
    Statement& Bind(const Values&... values) {
        (BindOne(++bound_, values), ...);
        return *this;
    }
    // Makes the statement ready to run again with new values.
    void Reset();
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step();
    // Steps to the end; true when it got there.
    bool Run();

    std::int64_t Int(int column) const;
    std::string Text(int column) const;
    bool IsNull(int column) const;

private:
    void BindOne(int index, std::int64_t value);
    void BindOne(int index, int value) { BindOne(index, static_cast<std::int64_t>(value)); }
    void BindOne(int index, const std::string& value);

    sqlite3_stmt* stmt_ = nullptr;
    int bound_ = 0;
};

// Runs statements without values (schema, pragmas); the SQLite result code.
int Execute(sqlite3* db, const char* sql);

// A damaged file or one that is not a database.
bool IsDamage(int code);

}  // namespace quillon
