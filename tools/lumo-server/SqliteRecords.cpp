/*
 * Keeps the records in one SQLite database, reached through a single connection. OpenSqliteRecords
 * opens it, sets how it is written, creates the tables and checks their shape before it hands the
 * connection to a SqliteRecords. From then on a method takes the mutex, prepares a Statement,
 * binds its values, steps it and turns SQLite's result into the answer. No transaction is opened,
 * so a statement commits by itself when it finishes.
 */
#include <sqlite3.h>

#include <mutex>
#include <vector>

#include "tools/lumo-server/Records.h"
#include "tools/lumo-server/RecordsSchema.h"

namespace server {
namespace {

constexpr const char* kDatabaseName = "tracker.db";
constexpr int kBusyMillis = 2000;

bool Exec(sqlite3* db, const char* sql, std::string& error) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  // SQLite allocates the message and leaves it to the caller to free; sqlite3_free accepts null.
  error = message ? message : sqlite3_errmsg(db);
  sqlite3_free(message);
  return false;
}

// One prepared statement, finalised on every path.
class Statement {
 public:
  // A failed prepare leaves statement_ null, so test the object before binding or stepping.
  // Finalising null is harmless.
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr); }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  explicit operator bool() const { return statement_ != nullptr; }
  void Bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the view need not outlive the call.
    // Parameters count from 1, result columns from 0.
    sqlite3_bind_text(statement_, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
  }
  void Bind(int index, int64_t value) { sqlite3_bind_int64(statement_, index, value); }
  int Step() { return sqlite3_step(statement_); }
  int64_t Int(int column) { return sqlite3_column_int64(statement_, column); }
  std::string Text(int column) {
    // The pointer is good only until the next step or finalise, hence the copy. The length is
    // asked for after the text, so that it is the length of the UTF-8 form.
    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return text ? std::string(text, size_t(sqlite3_column_bytes(statement_, column))) : std::string();
  }

 private:
  sqlite3_stmt* statement_ = nullptr;
};

// The columns of a table as (name, declared type), in order; empty when there is no such table.
std::vector<Column> ColumnsOf(sqlite3* db, const char* table) {
  std::vector<Column> columns;
  Statement info(db, (std::string("PRAGMA table_info(") + table + ")").c_str());
  while (info && info.Step() == SQLITE_ROW) columns.push_back({info.Text(1), info.Text(2)});
  return columns;
}

// Owns the connection. In its methods the lock is declared before the Statement, so the statement
// is finalised before the mutex is released.
class SqliteRecords final : public Records {
 public:
  explicit SqliteRecords(sqlite3* db) : db_(db) {}
  ~SqliteRecords() override { sqlite3_close(db_); }

  bool RecordFirstOpen(const FirstOpenRecord& record, std::string& error) override {
    std::lock_guard lock(mutex_);
    // A first report sets both times to now and takes reports = 1 from the table's default. A
    // later one changes just reports and last_seen, so the platform, version and other fields stay
    // as first reported.
    Statement insert(db_,
                     "INSERT INTO first_open (app_id, device_id, platform, version, country, device_model, os_version,"
                     " track_type, first_seen, last_seen) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?9)"
                     " ON CONFLICT (app_id, device_id) DO UPDATE SET reports = reports + 1, last_seen = ?9");
    if (insert) {
      insert.Bind(1, record.appId);
      insert.Bind(2, record.deviceId);
      insert.Bind(3, record.platform);
      insert.Bind(4, record.version);
      insert.Bind(5, record.country);
      insert.Bind(6, record.deviceModel);
      insert.Bind(7, record.osVersion);
      insert.Bind(8, record.trackType);
      insert.Bind(9, record.now);
      if (insert.Step() == SQLITE_DONE) return true;
    }
    error = sqlite3_errmsg(db_);
    return false;
  }

  int64_t RecordedDevices(std::string_view appId) override {
    std::lock_guard lock(mutex_);
    Statement count(db_, "SELECT COUNT(*) FROM first_open WHERE app_id = ?1");
    if (!count) return -1;
    count.Bind(1, appId);
    return count.Step() == SQLITE_ROW ? count.Int(0) : -1;
  }

  int64_t Reports(std::string_view appId, std::string_view deviceId) override {
    std::lock_guard lock(mutex_);
    Statement reports(db_, "SELECT reports FROM first_open WHERE app_id = ?1 AND device_id = ?2");
    if (!reports) return -1;
    reports.Bind(1, appId);
    reports.Bind(2, deviceId);
    int step = reports.Step();
    // No row is an answer, 0; a step that ends in neither a row nor done is a failure, -1.
    return step == SQLITE_ROW ? reports.Int(0) : step == SQLITE_DONE ? 0 : -1;
  }

  Put PutTransfer(std::string_view code, std::string_view document, int64_t expiresAt) override {
    std::lock_guard lock(mutex_);
    Statement insert(db_, "INSERT INTO progress_transfer (code, document, expires_at) VALUES (?1, ?2, ?3)");
    if (!insert) return Put::Failed;
    insert.Bind(1, code);
    insert.Bind(2, document);
    insert.Bind(3, expiresAt);
    int step = insert.Step();
    if (step == SQLITE_DONE) return Put::Stored;
    // The plain result says just that some constraint failed; the extended code tells a code
    // already in use, which the caller retries, from other failures. It must be read before
    // another call on the connection replaces it.
    return sqlite3_extended_errcode(db_) == SQLITE_CONSTRAINT_PRIMARYKEY ? Put::CodeTaken : Put::Failed;
  }

  std::optional<std::string> TakeTransfer(std::string_view code, int64_t now, bool& failed) override {
    failed = false;
    std::lock_guard lock(mutex_);
    // One statement finds, returns and deletes the row, so two takers cannot both get it. A code
    // whose expires_at equals now has expired, which matches the <= in DeleteExpired.
    Statement take(db_, "DELETE FROM progress_transfer WHERE code = ?1 AND expires_at > ?2 RETURNING document");
    if (!take) {
      failed = true;
      return std::nullopt;
    }
    take.Bind(1, code);
    take.Bind(2, now);
    int step = take.Step();
    if (step == SQLITE_DONE) return std::nullopt;
    std::string document = step == SQLITE_ROW ? take.Text(0) : std::string();
    // The row leaves the table when the statement runs to its end.
    if (step != SQLITE_ROW || take.Step() != SQLITE_DONE) {
      // A document whose deletion did not finish is not handed out, or it could be served again.
      failed = true;
      return std::nullopt;
    }
    return document;
  }

  int64_t DeleteExpired(int64_t now, int64_t attemptWindowSeconds) override {
    std::lock_guard lock(mutex_);
    // The row goes when its lockout is over and its window has passed, so a running count or
    // lockout survives the sweep.
    Statement guesses(db_, "DELETE FROM progress_guess WHERE locked_until <= ?1 AND since <= ?1 - ?2");
    if (guesses) {
      guesses.Bind(1, now);
      guesses.Bind(2, attemptWindowSeconds);
      guesses.Step();
    }
    Statement remove(db_, "DELETE FROM progress_transfer WHERE expires_at <= ?1");
    if (!remove) return -1;
    remove.Bind(1, now);
    // sqlite3_changes64 reports the latest finished change on the connection, so the transfers
    // must be deleted last for their number to be returned.
    return remove.Step() == SQLITE_DONE ? sqlite3_changes64(db_) : -1;
  }

  int64_t CountAttempt(std::string_view address, int64_t now, int64_t windowSeconds) override {
    std::lock_guard lock(mutex_);
    Statement count(db_, kCountGuessSqlite);
    if (!count) return -1;
    count.Bind(1, address);
    count.Bind(2, now);
    count.Bind(3, windowSeconds);
    if (count.Step() != SQLITE_ROW) return -1;
    int64_t wrong = count.Int(0);
    // Stepping to the end finishes the statement and commits the count; until then the number is
    // not reported as counted.
    return count.Step() == SQLITE_DONE ? wrong : -1;
  }

  bool LockOut(std::string_view address, int64_t until) override {
    std::lock_guard lock(mutex_);
    // Updates a row that CountAttempt has made; it adds none for an unknown key. The count returns
    // to 0 so that the next attempt after the lockout does not lock the key again at once.
    Statement lockOut(db_, "UPDATE progress_guess SET locked_until = ?2, wrong = 0 WHERE address = ?1");
    if (!lockOut) return false;
    lockOut.Bind(1, address);
    lockOut.Bind(2, until);
    return lockOut.Step() == SQLITE_DONE;
  }

  int64_t LockedUntil(std::string_view address) override {
    std::lock_guard lock(mutex_);
    Statement locked(db_, "SELECT locked_until FROM progress_guess WHERE address = ?1");
    if (!locked) return -1;
    locked.Bind(1, address);
    int step = locked.Step();
    return step == SQLITE_ROW ? locked.Int(0) : step == SQLITE_DONE ? 0 : -1;
  }

 private:
  // Held from prepare to the last read of a result, because the error code, error text and change
  // count belong to the connection and another thread's statement would overwrite them.
  std::mutex mutex_;
  sqlite3* db_;
};

}  // namespace

std::unique_ptr<Records> OpenSqliteRecords(const std::filesystem::path& folder, std::string& error) {
  std::string file = ":memory:";
  if (!folder.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
      error = "cannot make the folder " + folder.string() + ": " + ec.message();
      return nullptr;
    }
    file = (folder / kDatabaseName).string();
  }
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr) !=
      SQLITE_OK) {
    error = "cannot open " + file + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
    // A failed open can still leave a handle that must be closed; closing null does nothing.
    sqlite3_close(db);
    return nullptr;
  }
  // Set before the first statement, so that the ones below also wait for a lock held by another
  // process, up to kBusyMillis.
  sqlite3_busy_timeout(db, kBusyMillis);
  // A record is on disk before its answer goes out.
  bool ready = Exec(db, "PRAGMA journal_mode=WAL", error) && Exec(db, "PRAGMA synchronous=FULL", error);
  for (const Table& table : kTables) {
    if (!ready) break;
    ready = Exec(db, table.sqliteCreate, error);
    // The table may have been there already with other columns, so it is checked even after a
    // successful create.
    if (ready && !SameShape(ColumnsOf(db, table.name), table)) {
      error = ShapeError(table);
      ready = false;
    }
  }
  if (!ready) {
    error = "cannot use " + file + ": " + error;
    sqlite3_close(db);
    return nullptr;
  }
  // The object closes the connection from here on; the failure paths above close it themselves.
  return std::make_unique<SqliteRecords>(db);
}

}  // namespace server
