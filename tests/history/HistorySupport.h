// Sample rows, filters, and a way to change rows behind the
// store's back (another host's rows, old rows).
#pragma once

#include <sqlite3.h>

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "../core_data/DataTestSupport.h"
#include "core/history/JobHistory.h"

namespace quillon::test {

inline HistoryFilter Where(std::string queue, std::string result = {}, std::int64_t since = 0,
                           int limit = 100) {
    HistoryFilter f;
    f.queue = std::move(queue);
    f.result = std::move(result);
    f.sinceTime = since;
    f.limit = limit;
    return f;
}

inline JobRecord SampleJob(const std::string& queue, const std::string& file) {
    JobRecord r;
    r.queue = queue;
    r.kind = "raw";
    r.address = "10.0.0.7";
    r.port = 9100;
    r.model = "Generic";
    r.version = "1.0";
    r.ticket = "Proofs";
    r.ticketValues = "JTCopies=2\n";
    r.file = file;
    r.size = 1234;
    r.origin = "cli";
    return r;
}

// Runs sql on the file with its own connection (values in the text are the test's own).
inline void Poke(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

}  // namespace quillon::test
