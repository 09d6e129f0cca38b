/*
 * Keeps the job history in an SQLite file that several programs write at once. Open opens the file
 * with a busy timeout and has MakeReady switch it to WAL and run any missing migrations. On
 * damage, Open renames the file aside once and starts again; while another program holds the lock,
 * it retries until a deadline. Each JobHistory owns one connection and prepares its insert and end
 * statements once; Connect gives another thread a connection of its own to the same file. Writes
 * go through Insert and End, alone or batched by Write, and every full-row read pairs kColumns
 * with ReadRow.
 */
#include "core/history/JobHistory.h"

#include <chrono>
#include <ctime>
#include <iterator>
#include <system_error>
#include <thread>

#include "core/history/Sqlite.h"
#include "core/platform/HostIdentity.h"
#include "core/platform/ProcessIdentity.h"

namespace quillon {

namespace fs = std::filesystem;

namespace {

// Step i takes the schema from version i to i + 1. A released step is never changed; later
// fields come as further steps.
constexpr const char* kMigrations[] = {
    R"(CREATE TABLE jobs(
           id INTEGER PRIMARY KEY AUTOINCREMENT,
           queue TEXT NOT NULL, kind TEXT NOT NULL, address TEXT NOT NULL,
           port INTEGER NOT NULL, destination TEXT NOT NULL,
           model TEXT NOT NULL, version TEXT NOT NULL,
           ticket TEXT NOT NULL, ticket_values TEXT NOT NULL,
           file TEXT NOT NULL, size INTEGER NOT NULL, mtime_ns INTEGER NOT NULL,
           device INTEGER NOT NULL, inode INTEGER NOT NULL,
           started INTEGER NOT NULL, ended INTEGER NOT NULL DEFAULT 0,
           bytes INTEGER NOT NULL DEFAULT 0, result TEXT, message TEXT NOT NULL DEFAULT '',
           origin TEXT NOT NULL, user TEXT NOT NULL, host TEXT NOT NULL,
           pid INTEGER NOT NULL, process_start INTEGER NOT NULL);
       CREATE INDEX jobs_by_queue ON jobs(queue, id);
       CREATE INDEX jobs_running ON jobs(host) WHERE result IS NULL;)",
    // A hot folder's jobs: its name, and where their file went after the job.
    R"(ALTER TABLE jobs ADD COLUMN hotfolder TEXT NOT NULL DEFAULT '';
       ALTER TABLE jobs ADD COLUMN moved_to TEXT NOT NULL DEFAULT '';)",
    // The job an IPP printer holds for the file, and its last known job-state.
    R"(ALTER TABLE jobs ADD COLUMN printer_job_id INTEGER NOT NULL DEFAULT 0;
       ALTER TABLE jobs ADD COLUMN printer_job_state TEXT NOT NULL DEFAULT '';)",
};
// Adding a step without raising kHistorySchemaVersion, or the reverse, fails the build; MakeReady
// indexes kMigrations by the file's version, so the two must match.
static_assert(std::size(kMigrations) == kHistorySchemaVersion);

// ReadRow reads these by position, so a new column goes at the end of this list and of ReadRow
// alike.
constexpr char kColumns[] =
    "id, queue, kind, address, port, destination, model, version, ticket, ticket_values, file, "
    "size, mtime_ns, device, inode, started, ended, bytes, result, message, origin, user, host, "
    "pid, process_start, hotfolder, moved_to, printer_job_id, printer_job_state";

constexpr char kInterruptedMessage[] = "The program sending it ended before the job did.";

// Serves as each connection's busy timeout and as how long Open keeps retrying a history that
// another program is making ready.
constexpr int kBusyTimeoutMs = 10'000;

// Reads the current row of a statement that selected kColumns, counting c up from 0 in that list's
// order.
JobRecord ReadRow(const Statement& s) {
    JobRecord r;
    int c = 0;
    r.id = s.Int(c++);
    r.queue = s.Text(c++);
    r.kind = s.Text(c++);
    r.address = s.Text(c++);
    r.port = static_cast<int>(s.Int(c++));
    r.destination = s.Text(c++);
    r.model = s.Text(c++);
    r.version = s.Text(c++);
    r.ticket = s.Text(c++);
    r.ticketValues = s.Text(c++);
    r.file = s.Text(c++);
    r.size = s.Int(c++);
    r.mtimeNs = s.Int(c++);
    r.device = s.Int(c++);
    r.inode = s.Int(c++);
    r.started = s.Int(c++);
    r.ended = s.Int(c++);
    r.bytes = s.Int(c++);
    r.result = s.Text(c++);
    r.message = s.Text(c++);
    r.origin = s.Text(c++);
    r.user = s.Text(c++);
    r.host = s.Text(c++);
    r.pid = s.Int(c++);
    r.processStart = s.Int(c++);
    r.hotFolder = s.Text(c++);
    r.movedTo = s.Text(c++);
    r.printerJobId = s.Int(c++);
    r.printerJobState = s.Text(c++);
    return r;
}

// Reads user_version into version and returns an SQLite code; version is set only when the row
// came back. A new, empty file reads 0, so every migration runs on it.
int SchemaVersion(sqlite3* db, int& version) {
    Statement s(db, "PRAGMA user_version");
    if (!s.Ok()) return sqlite3_errcode(db);
    const int rc = s.Step();
    if (rc != SQLITE_ROW) return rc;
    version = static_cast<int>(s.Int(0));
    return SQLITE_OK;
}

// How MakeReady ended: Open starts a new file once on Damaged, retries on Busy, and gives up on
// Newer and Failed.
enum class Readiness { Ready, Damaged, Newer, Busy, Failed };

// WAL, then the schema brought up to date inside one write transaction, so programs that open
// a new history at once create it once.
Readiness MakeReady(sqlite3* db, std::string& reason) {
    auto failed = [&](int rc) {
        reason = sqlite3_errstr(rc);
        if (IsDamage(rc)) return Readiness::Damaged;
        // Programs that make a new history at once: changing the journal can be refused without
        // waiting for the other's lock.
        const int primary = rc & 0xFF;
        // The low byte is the primary code, so extended busy and locked codes also count as Busy
        // and are retried.
        return primary == SQLITE_BUSY || primary == SQLITE_LOCKED ? Readiness::Busy
                                                                  : Readiness::Failed;
    };
    int version = 0;
    if (int rc = SchemaVersion(db, version); rc != SQLITE_OK) return failed(rc);
    // A file from a newer schema is refused before anything touches it, not even its journal mode.
    if (version > kHistorySchemaVersion) return Readiness::Newer;
    {
        Statement wal(db, "PRAGMA journal_mode=WAL");
        if (!wal.Ok()) return failed(sqlite3_errcode(db));
        if (int rc = wal.Step(); rc != SQLITE_ROW) return failed(rc);
    }
    // An up-to-date file needs no write lock, so most opens end here.
    if (version == kHistorySchemaVersion) return Readiness::Ready;
    // BEGIN IMMEDIATE takes the write lock at once, and the version is then read again because
    // another program may have migrated in between. For example, two programs both read 0; the one
    // that locks second reads 3 and runs no step.
    if (int rc = Execute(db, "BEGIN IMMEDIATE"); rc != SQLITE_OK) return failed(rc);
    int rc = SchemaVersion(db, version);
    // Runs the steps from the version read up to the current one, stopping at the first failure. A
    // file at version 1 runs kMigrations[1] and kMigrations[2] and is left at 3.
    for (int v = version; rc == SQLITE_OK && v < kHistorySchemaVersion; ++v)
        rc = Execute(db, kMigrations[v]);
    // The version is written only when some step ran.
    if (rc == SQLITE_OK && version < kHistorySchemaVersion) {
        // PRAGMA takes no bound values; the version is the program's own constant.
        const std::string set = "PRAGMA user_version=" + std::to_string(kHistorySchemaVersion);
        rc = Execute(db, set.c_str());
    }
    if (rc == SQLITE_OK) rc = Execute(db, "COMMIT");
    // Any failure rolls back every step, so the file keeps both its old schema and its old
    // version.
    if (rc != SQLITE_OK) {
        Execute(db, "ROLLBACK");
        return failed(rc);
    }
    return Readiness::Ready;
}

// Returns the connection, or null with reason set. SQLite may hand back a handle even when opening
// fails; that handle holds the message and must still be closed.
sqlite3* OpenDatabase(const fs::path& file, std::string& reason) {
    sqlite3* db = nullptr;
    const int rc =
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        return nullptr;
    }
    // Each connection waits up to the timeout for another program's lock instead of failing at
    // once.
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // With WAL a commit then needs no sync of its own; a crash may lose the last jobs but never
    // damages the file.
    Execute(db, "PRAGMA synchronous=NORMAL");
    return db;
}

// The damaged file and its journal files go aside; the journal would be replayed into the new
// file otherwise.
void KeepAside(const fs::path& file) {
    // Errors are ignored. If the rename fails, the next MakeReady finds the file damaged again,
    // and Open then gives up because keptAside is set.
    std::error_code ec;
    const fs::path damaged = file.string() + ".damaged";
    fs::rename(file, damaged, ec);
    // Journal files are removed under both names, so neither the new file nor the kept one can
    // pick one up.
    for (const char* suffix : {"-wal", "-shm"}) {
        fs::remove(file.string() + suffix, ec);
        fs::remove(damaged.string() + suffix, ec);
    }
}

// %text% with the LIKE wildcards of text taken literally.
std::string LikePattern(const std::string& text) {
    // Escapes each wildcard and the backslash itself for List's ESCAPE '\\'. For example, 50%_off
    // becomes %50\%\_off%.
    std::string pattern = "%";
    for (char c : text) {
        if (c == '%' || c == '_' || c == '\\') pattern += '\\';
        pattern += c;
    }
    return pattern + '%';
}

// Seconds since the epoch, the unit of started and ended.
std::int64_t Now() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

}  // namespace

// Takes ownership of db and prepares the statements every job uses. The result is bound through
// NULLIF, so an empty result stores NULL; NULL marks a running row for jobs_running,
// MarkInterrupted and Prune.
JobHistory::JobHistory(sqlite3* db, fs::path file, ProcessIdentity self, std::string user,
                       std::string host)
    : db_(db),
      file_(std::move(file)),
      self_(self),
      user_(std::move(user)),
      host_(std::move(host)),
      insert_(db,
              "INSERT INTO jobs(queue, kind, address, port, destination, model, version, "
              "ticket, ticket_values, file, size, mtime_ns, device, inode, started, ended, "
              "bytes, result, message, origin, user, host, pid, process_start, hotfolder) "
              "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, NULLIF(?, ''), ?, ?, "
              "?, ?, ?, ?, ?)"),
      complete_(db, "UPDATE jobs SET result = ?, message = ?, bytes = ?, ended = ? WHERE id = ?") {}

// The connection closes once the prepared statements, destroyed after this body, are finalised.
JobHistory::~JobHistory() {
    sqlite3_close_v2(db_);
}

// At most one file is set aside, because a second Damaged gives up. Busy means another program is
// making the same file ready, so Open closes, sleeps 20 ms and tries again until the deadline.
std::unique_ptr<JobHistory> JobHistory::Open(const fs::path& file, const MessageSink& sink) {
    const std::string unusable = "The job history " + file.string() +
                                 " cannot be used; jobs are sent without being recorded.\n";
    bool keptAside = false;
    // One deadline, taken before the first attempt, covers every retry.
    const auto giveUp =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
    for (;;) {
        std::string reason;
        sqlite3* db = OpenDatabase(file, reason);
        if (!db) {
            Report(sink, MessageIcon::Warning, unusable + reason);
            return nullptr;
        }
        switch (MakeReady(db, reason)) {
            case Readiness::Ready:
                // The damage warning is given only once a new history is ready; otherwise the
                // unusable warning alone is shown.
                if (keptAside)
                    Report(sink, MessageIcon::Warning,
                           "The job history " + file.string() + " was damaged. It was kept as " +
                               file.string() + ".damaged and a new history was started.");
                return std::unique_ptr<JobHistory>(
                    new JobHistory(db, file, ThisProcess(), LoggedOnUserName(), LocalHostName()));
            case Readiness::Damaged:
                sqlite3_close(db);
                if (!keptAside) {
                    KeepAside(file);
                    keptAside = true;
                    continue;
                }
                Report(sink, MessageIcon::Warning, unusable + reason);
                return nullptr;
            case Readiness::Newer:
                sqlite3_close(db);
                Report(sink, MessageIcon::Warning,
                       unusable + "It was written by a newer version of the program.");
                return nullptr;
            case Readiness::Busy:
                sqlite3_close(db);
                if (std::chrono::steady_clock::now() < giveUp) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    continue;
                }
                Report(sink, MessageIcon::Warning, unusable + reason);
                return nullptr;
            case Readiness::Failed:
                sqlite3_close(db);
                Report(sink, MessageIcon::Warning, unusable + reason);
                return nullptr;
        }
    }
}

// Reuses this history's file and identity, so rows written through either connection carry the
// same pid, user and host. No MakeReady runs, as Open has already done it.
std::unique_ptr<JobHistory> JobHistory::Connect() const {
    std::string reason;
    sqlite3* db = OpenDatabase(file_, reason);
    if (!db) return nullptr;
    return std::unique_ptr<JobHistory>(new JobHistory(db, file_, self_, user_, host_));
}

// Clears the end fields, so the row is written as running whatever the caller passed; 0 tells the
// caller nothing was written.
std::int64_t JobHistory::Start(JobRecord record) {
    record.started = Now();
    record.ended = 0;
    record.bytes = 0;
    record.result.clear();
    record.message.clear();
    return Insert(record) ? record.id : 0;
}

// True only when exactly one row changed, so an unknown id counts as a failure.
bool JobHistory::SetPrinterJob(std::int64_t id, std::int64_t printerJobId,
                               const std::string& state) {
    Statement s(db_, "UPDATE jobs SET printer_job_id = ?, printer_job_state = ? WHERE id = ?");
    s.Bind(printerJobId, state, id);
    return s.Run() && sqlite3_changes(db_) == 1;
}

// Builds a record holding only the end fields and the id, which is all End reads.
bool JobHistory::Complete(std::int64_t id, JobResult result, const std::string& message,
                          std::int64_t bytes) {
    JobRecord end;
    end.id = id;
    end.result = ResultName(result);
    end.message = message;
    end.bytes = bytes;
    end.ended = Now();
    return End(end);
}

void JobHistory::Write(std::vector<JobRecord>& rows) {
    // Which rows are new is taken before any write, because Insert sets the id of every row it
    // writes.
    std::vector<bool> fresh;
    for (const JobRecord& r : rows)
        fresh.push_back(r.id == 0);
    const auto write = [&](std::size_t i) { return fresh[i] ? Insert(rows[i]) : End(rows[i]); };
    // Another program holding the write lock past the busy timeout: nothing can be written now.
    if (Execute(db_, "BEGIN IMMEDIATE") != SQLITE_OK) return;
    bool ok = true;
    for (std::size_t i = 0; ok && i < rows.size(); ++i)
        ok = write(i);
    // One commit for the whole batch. A failing row rolls the batch back, and the rows are then
    // written one at a time, each committing alone, with failures left as they are.
    if (ok && Execute(db_, "COMMIT") == SQLITE_OK) return;
    Execute(db_, "ROLLBACK");
    // Each row alone, so that those that can be written are.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Ids set by the rolled-back inserts no longer exist. Left in place, they would make the
        // retry treat the row as an end and update nothing.
        if (fresh[i]) rows[i].id = 0;
        write(i);
    }
}

// The statement is reused, so it is reset before binding. User, host, pid and process start come
// from this connection, not from r, which lets MarkInterrupted judge the row later. The new id is
// written back into r.
bool JobHistory::Insert(JobRecord& r) {
    insert_.Reset();
    insert_.Bind(r.queue, r.kind, r.address, r.port, r.destination, r.model, r.version, r.ticket,
                 r.ticketValues, r.file, r.size, r.mtimeNs, r.device, r.inode, r.started, r.ended,
                 r.bytes, r.result, r.message, r.origin, user_, host_, self_.pid, self_.startTime,
                 r.hotFolder);
    if (!insert_.Run()) return false;
    r.id = sqlite3_last_insert_rowid(db_);
    return true;
}

// Writes only the end fields, by id; false unless exactly one row changed.
bool JobHistory::End(const JobRecord& r) {
    complete_.Reset();
    complete_.Bind(r.result, r.message, r.bytes, r.ended, r.id);
    return complete_.Run() && sqlite3_changes(db_) == 1;
}

// Collects the dead rows first and updates after the SELECT is finished, so no write runs while
// the read is open. Only this host's rows are checked, since a pid means something only on its own
// host.
int JobHistory::MarkInterrupted() {
    std::vector<std::int64_t> dead;
    {
        Statement s(db_,
                    "SELECT id, pid, process_start FROM jobs WHERE result IS NULL AND host = ?");
        s.Bind(host_);
        while (s.Step() == SQLITE_ROW)
            if (!ProcessRuns({s.Int(1), s.Int(2)})) dead.push_back(s.Int(0));
    }
    int marked = 0;
    for (const std::int64_t id : dead) {
        Statement s(db_,
                    "UPDATE jobs SET result = ?, message = ?, ended = ? "
                    "WHERE id = ? AND result IS NULL");
        s.Bind(std::string(ResultName(JobResult::Interrupted)), std::string(kInterruptedMessage),
               Now(), id);
        // Counts changed rows; a job that ended between the read and the update is kept by result
        // IS NULL and adds 0.
        if (s.Run()) marked += sqlite3_changes(db_);
    }
    return marked;
}

// Only ended rows are dropped, so age and count never remove a running job. With days 90, rows
// that started more than 7,776,000 seconds before now go.
int JobHistory::Prune(const HistoryLimits& limits, std::int64_t now) {
    int dropped = 0;
    if (limits.days > 0) {
        Statement s(db_, "DELETE FROM jobs WHERE started < ? AND result IS NOT NULL");
        s.Bind(now - static_cast<std::int64_t>(limits.days) * 86'400);
        if (s.Run()) dropped += sqlite3_changes(db_);
    }
    if (limits.maxJobs > 0) {
        // OFFSET maxJobs picks the id just below the newest maxJobs rows, and ended rows at or
        // below it go. With maxJobs 100 and only 100 rows, the subquery is NULL and nothing is
        // dropped.
        Statement s(db_,
                    "DELETE FROM jobs WHERE result IS NOT NULL AND id <= "
                    "(SELECT id FROM jobs ORDER BY id DESC LIMIT 1 OFFSET ?)");
        s.Bind(limits.maxJobs);
        if (s.Run()) dropped += sqlite3_changes(db_);
    }
    return dropped;
}

std::optional<JobRecord> JobHistory::Find(std::int64_t id) {
    Statement s(db_, std::string("SELECT ") + kColumns + " FROM jobs WHERE id = ?");
    s.Bind(id);
    if (s.Step() != SQLITE_ROW) return std::nullopt;
    return ReadRow(s);
}

// The newest job is the highest id, since AUTOINCREMENT never reuses an id.
std::optional<JobRecord> JobHistory::LastJobOfFile(const std::string& file) {
    Statement s(db_, std::string("SELECT ") + kColumns +
                         " FROM jobs WHERE file = ? ORDER BY id DESC LIMIT 1");
    s.Bind(file);
    if (s.Step() != SQLITE_ROW) return std::nullopt;
    return ReadRow(s);
}

// All or none: the first failure stops the loop and rolls back every move, so no moves stay
// written.
bool JobHistory::RecordMoves(const std::vector<std::pair<std::int64_t, std::string>>& moves) {
    if (moves.empty()) return true;
    if (Execute(db_, "BEGIN IMMEDIATE") != SQLITE_OK) return false;
    Statement s(db_, "UPDATE jobs SET moved_to = ? WHERE id = ?");
    // The updates run only if the statement was prepared; otherwise the transaction is rolled
    // back.
    bool ok = s.Ok();
    for (const auto& [id, path] : moves) {
        if (!ok) break;
        s.Reset();
        s.Bind(path, id);
        ok = s.Run();
    }
    ok = ok && Execute(db_, "COMMIT") == SQLITE_OK;
    if (!ok) Execute(db_, "ROLLBACK");
    return ok;
}

// Clauses are added and their values bound in the same order, so the two chains must stay in step.
// For example, queue A and beforeId 500 bind sinceTime, A, 500, then limit.
std::vector<JobRecord> JobHistory::List(const HistoryFilter& f) {
    // Only fixed clauses are joined here; every value is bound.
    std::string sql = std::string("SELECT ") + kColumns + " FROM jobs WHERE started >= ?";
    if (!f.queue.empty()) sql += " AND queue = ?";
    if (!f.result.empty()) sql += " AND result = ?";
    if (f.beforeId > 0) sql += " AND id < ?";
    if (f.afterId > 0) sql += " AND id > ?";
    if (!f.text.empty())
        sql +=
            " AND (file LIKE ? ESCAPE '\\' OR queue LIKE ? ESCAPE '\\' OR ticket LIKE ? "
            "ESCAPE '\\' OR message LIKE ? ESCAPE '\\')";
    sql += " ORDER BY id DESC LIMIT ?";
    Statement s(db_, sql);
    s.Bind(f.sinceTime);
    if (!f.queue.empty()) s.Bind(f.queue);
    if (!f.result.empty()) s.Bind(f.result);
    if (f.beforeId > 0) s.Bind(f.beforeId);
    if (f.afterId > 0) s.Bind(f.afterId);
    if (!f.text.empty()) {
        const std::string pattern = LikePattern(f.text);
        s.Bind(pattern, pattern, pattern, pattern);
    }
    s.Bind(f.limit);
    std::vector<JobRecord> rows;
    while (s.Step() == SQLITE_ROW)
        rows.push_back(ReadRow(s));
    return rows;
}

// The SQL narrows the rows to IPP jobs with a printer id, and PrinterJobMayChange applies the
// state rule, so that rule lives in one place. Reading stops once limit rows are kept; a limit of
// 0 or less returns none.
std::vector<JobRecord> JobHistory::OpenPrinterJobs(int limit) {
    // The IPP rows with a job id, filtered by the rule of the record.
    Statement s(db_, std::string("SELECT ") + kColumns +
                         " FROM jobs WHERE kind = 'ipp' AND printer_job_id > 0 ORDER BY id DESC");
    std::vector<JobRecord> rows;
    while (static_cast<int>(rows.size()) < limit && s.Step() == SQLITE_ROW)
        if (JobRecord row = ReadRow(s); PrinterJobMayChange(row)) rows.push_back(std::move(row));
    return rows;
}

std::vector<std::string> JobHistory::QueueNames() {
    // One index probe per name instead of a walk over every job.
    Statement s(db_,
                "WITH RECURSIVE names(name) AS (SELECT min(queue) FROM jobs UNION ALL "
                "SELECT (SELECT min(queue) FROM jobs WHERE queue > name) FROM names "
                "WHERE name IS NOT NULL) SELECT name FROM names WHERE name IS NOT NULL");
    // Each step asks for the smallest queue above the last name, through jobs_by_queue. The walk
    // ends with a NULL once no queue is left, and that NULL is left out; an empty table gives no
    // names.
    std::vector<std::string> names;
    while (s.Step() == SQLITE_ROW)
        names.push_back(s.Text(0));
    return names;
}

// data_version changes only when another connection commits, and total_changes counts this
// connection's own changes, so the pair changes on any write.
HistoryStamp JobHistory::Stamp() {
    HistoryStamp stamp;
    if (!dataVersion_) dataVersion_ = std::make_unique<Statement>(db_, "PRAGMA data_version");
    if (dataVersion_->Step() == SQLITE_ROW) stamp.others = dataVersion_->Int(0);
    // The statement is kept, so it is reset for the next call to read the value anew.
    dataVersion_->Reset();
    stamp.own = sqlite3_total_changes64(db_);
    return stamp;
}

}  // namespace quillon
