/*
 * Opens, checks, reads and writes the SQLite file of preferences through one connection and three
 * prepared statements that live as long as it does. Open hands the connection to Start, which
 * checks the file, loads its rows into Opened::values and only then lets writes begin; a failure
 * comes back as flags and an error text, without a database. Afterwards Write, Delete and
 * DeleteAll step one statement through Run, while Commit steps several inside one transaction.
 * These share failing_, which keeps a run of failures to one log line. MoveAside and ReadOnly work
 * on a path alone and need no open PreferenceDatabase.
 */
#include "engine/store/PreferenceDatabase.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cfloat>
#include <chrono>
#include <climits>
#include <cmath>
#include <ctime>

#include "engine/core/Log.h"

namespace engine {
namespace {

// Marks the file as ours ("LUMO"), so that another program's database is not taken for one.
constexpr int kApplicationId = 0x4C554D4F;
// Start treats a file with any other number as damaged, and PreferenceStore then moves it aside,
// so raising this needs a step in Start that takes in the older files first.
constexpr int kSchemaVersion = 1;

// The value column has no declared type, so each value keeps the SQLite type it was bound with.
std::string CreateSchemaSql() {
  // One transaction, so that a crash halfway leaves a file with no objects, which Start takes for
  // a fresh one, and not a table without its application id.
  return Log::Cat("BEGIN;", "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID;",
                  "PRAGMA application_id = ", kApplicationId, ";", "PRAGMA user_version = ", kSchemaVersion, ";",
                  "COMMIT;");
}

// The low byte of an extended result code is its primary code: 267 (SQLITE_CORRUPT_VTAB) & 0xff is
// 11, SQLITE_CORRUPT.
bool IsDamage(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Runs SQL; the first column of the first row it yields, if any, lands in *answer.
int Exec(sqlite3* db, const char* sql, std::string* answer = nullptr) {
  // Called once a row. An answer still empty marks the first row, so callers pass an empty string;
  // returning anything but 0 would abort the query.
  auto firstValue = [](void* out, int columns, char** values, char**) {
    auto* text = static_cast<std::string*>(out);
    if (text && text->empty() && columns > 0 && values[0]) *text = values[0];
    return 0;
  };
  return sqlite3_exec(db, sql, firstValue, answer, nullptr);
}

// Only values this store writes are taken back: a 32-bit int, a float, a text.
bool ReadValue(sqlite3_stmt* row, int column, PrefValue& value) {
  // NULL and blobs match no case and are turned down at the end.
  switch (sqlite3_column_type(row, column)) {
    case SQLITE_INTEGER: {
      sqlite3_int64 number = sqlite3_column_int64(row, column);
      if (number < INT_MIN || number > INT_MAX) return false;
      value = static_cast<int>(number);
      return true;
    }
    case SQLITE_FLOAT: {
      double number = sqlite3_column_double(row, column);
      // Infinity passes, since a float can hold it; a finite 1e39 is beyond FLT_MAX and is turned
      // down before the cast.
      if (std::isfinite(number) && std::abs(number) > FLT_MAX) return false;
      value = static_cast<float>(number);
      return true;
    }
    case SQLITE_TEXT: {
      // The text is fetched before its length, because fetching may convert the value and so
      // change the byte count. The explicit length keeps any zero bytes inside the text.
      auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
      value = std::string(text, sqlite3_column_bytes(row, column));
      return true;
    }
  }
  return false;
}

// SQLITE_STATIC means that SQLite keeps the pointer and makes no copy: the text must outlive the
// step, and Run and Commit clear the bindings right after it.
void BindText(sqlite3_stmt* statement, int index, std::string_view text) {
  // An empty view may carry a null pointer, which SQLite would bind as NULL.
  sqlite3_bind_text64(statement, index, text.empty() ? "" : text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

void BindValue(sqlite3_stmt* statement, int index, const PrefValue& value) {
  switch (TypeOfValue(value)) {
    case PrefType::Int: sqlite3_bind_int(statement, index, std::get<int>(value)); break;
    // Widening to double is exact, so the cast in ReadValue gives back the very same float.
    case PrefType::Float: sqlite3_bind_double(statement, index, std::get<float>(value)); break;
    case PrefType::String: BindText(statement, index, std::get<std::string>(value)); break;
  }
}

// The SQLite option is a "no checkpoint" switch, hence the inverted value.
void SetCheckpointOnClose(sqlite3* db, bool on) {
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, on ? 0 : 1, nullptr);
}

std::string UtcStamp() {
  std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  // The stamp takes 16 characters and has no colon or slash, so it can be part of a file name.
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

// Appends to the name itself, with no separator and without replacing the extension: "prefs.db"
// and "-wal" give "prefs.db-wal".
std::filesystem::path WithSuffix(std::filesystem::path file, const std::string& suffix) { return file += suffix; }

// A new file's name is only durable once its folder is synced too.
bool SyncFolder(const std::filesystem::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

}  // namespace

// sqlite3_close refuses to close a connection that still has unfinalised statements, which is why
// the order of the members in the class matters.
void PreferenceDatabase::Closer::operator()(sqlite3* db) const { sqlite3_close(db); }
void PreferenceDatabase::Closer::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

PreferenceDatabase::PreferenceDatabase(std::unique_ptr<sqlite3, Closer> db, std::filesystem::path file)
    : db_(std::move(db)), file_(std::move(file)) {}

PreferenceDatabase::Opened PreferenceDatabase::Open(const std::filesystem::path& file) {
  sqlite3* raw = nullptr;
  // SQLITE_OPEN_NOMUTEX leaves out SQLite's own locking of the connection, so two threads must not
  // use it at the same time.
  int rc =
      sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  // Takes ownership before rc is looked at: a failed open usually still yields a handle, which
  // holds the error message and has to be closed.
  std::unique_ptr<PreferenceDatabase> database(new PreferenceDatabase(std::unique_ptr<sqlite3, Closer>(raw), file));
  Opened result;
  if (rc != SQLITE_OK) {
    result.error = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
  } else if (database->Start(result)) {
    result.database = std::move(database);
  } else {
    // The connection is still open here, as database owns it until the return, so it can be asked
    // for the code of its last failure. Damage rules out the other two flags.
    int code = sqlite3_errcode(raw) & 0xff;
    result.locked = !result.damaged && (code == SQLITE_BUSY || code == SQLITE_LOCKED);
    result.full = !result.damaged && code == SQLITE_FULL;
  }
  return result;
}

// Tries a normal read-only open first, then the same file as an immutable URI. An empty map is a
// success too; only nullopt means failure.
std::optional<PrefMap> PreferenceDatabase::ReadOnly(const std::filesystem::path& file, std::string& error) {
  auto values = ReadOnlyAs(file.string(), SQLITE_OPEN_READONLY, file, error);
  if (values) return values;
  // A write-ahead log needs its shared-memory file, which a read-only folder cannot hold: read
  // the file as it stands (a clean exit folded the log into it).
  std::string uri = "file:";
  // In a URI '?' would start the query and '#' the fragment, so they become escapes: '#' is 0x23,
  // its halves 2 and 3 give "%23". The bytes are unsigned so that those of UTF-8 names do not
  // compare as below 0x20.
  for (unsigned char c : file.string()) {
    if (c == '?' || c == '#' || c == '%' || c < 0x20) {
      uri += Log::Cat('%', "0123456789ABCDEF"[c >> 4], "0123456789ABCDEF"[c & 15]);
    } else {
      uri += static_cast<char>(c);
    }
  }
  // The second try's message is dropped: if both fail, the caller gets the reason of the first.
  std::string second;
  // immutable=1 makes SQLite read the main file without locks and without looking for a log, so
  // changes that are still only in the log are not seen.
  values = ReadOnlyAs(uri + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, file, second);
  if (values) error.clear();
  return values;
}

std::optional<PrefMap> PreferenceDatabase::ReadOnlyAs(const std::string& name, int flags,
                                                      const std::filesystem::path& file, std::string& error) {
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(name.c_str(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  // A local object that owns the handle and lends its Load; the connection closes on every return.
  // Its write statements are never prepared.
  PreferenceDatabase database(std::unique_ptr<sqlite3, Closer>(raw), file);
  if (rc != SQLITE_OK) {
    error = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
    return std::nullopt;
  }
  SetCheckpointOnClose(raw, false);
  Opened result;
  std::string objects, applicationId;
  if (Exec(raw, "SELECT count(*) FROM sqlite_schema", &objects) != SQLITE_OK ||
      Exec(raw, "PRAGMA application_id", &applicationId) != SQLITE_OK) {
    error = sqlite3_errmsg(raw);
    return std::nullopt;
  }
  // sqlite3_exec yields numbers as text. A file without any objects counts as a store without
  // values, as it does in Start.
  if (objects == "0") return PrefMap{};
  if (applicationId != std::to_string(kApplicationId) || !database.Load(result)) {
    error = result.error.empty() ? "not a preference database of this game" : result.error;
    return std::nullopt;
  }
  // The move is needed: returning a member of a local would copy the whole map.
  return std::move(result.values);
}

// Always returns false, so that a caller can fill in the result and fail in one expression. The
// values are cleared so that rows read before the failure do not get out.
bool PreferenceDatabase::Refuse(Opened& result, bool damaged, std::string error) {
  result.damaged = damaged;
  result.error = std::move(error);
  result.values.clear();
  return false;
}

bool PreferenceDatabase::Start(Opened& result) {
  sqlite3* db = db_.get();
  // True when the SQL ran; otherwise the result is already filled in and the caller only has to
  // return false.
  auto run = [&](const std::string& sql, std::string* answer = nullptr) {
    int rc = Exec(db, sql.c_str(), answer);
    return rc == SQLITE_OK || Refuse(result, IsDamage(rc), sqlite3_errmsg(db));
  };
  // Until the file proves sound nothing is written to it, and closing must neither fold its log
  // into it nor delete the log: a damaged file is kept aside exactly as it was found. The
  // exclusive lock, taken by the first read, is held until the connection closes.
  SetCheckpointOnClose(db, false);
  std::string check, objects, applicationId, version, journal;
  // The locking mode has to be set before the first read, which is the check. A file that is no
  // database at all makes the check itself fail with SQLITE_NOTADB, which IsDamage recognises; a
  // broken one answers with a text other than "ok".
  if (!run("PRAGMA locking_mode = EXCLUSIVE") || !run("PRAGMA quick_check", &check)) return false;
  if (check != "ok") return Refuse(result, true, check);
  if (!run("SELECT count(*) FROM sqlite_schema", &objects) || !run("PRAGMA application_id", &applicationId) ||
      !run("PRAGMA user_version", &version)) {
    return false;
  }
  // A file that the open has just created has no objects and no application id yet, so the
  // identity check below is skipped for it.
  bool fresh = objects == "0";
  if (!fresh && (applicationId != std::to_string(kApplicationId) || version != std::to_string(kSchemaVersion))) {
    return Refuse(result, true, "not a preference database of this game");
  }
  // The statements can only be prepared once the table exists: here it does, while a fresh file
  // gets it further down.
  if (!fresh && !(PrepareWrites(result) && Load(result))) return false;

  if (!run("PRAGMA journal_mode = WAL", &journal)) return false;
  if (journal != "wal") return Refuse(result, false, "cannot keep a write-ahead log next to it");
  // With a write-ahead log, NORMAL does not sync at each commit; syncing is left to checkpoints,
  // and so to Flush.
  if (!run("PRAGMA synchronous = NORMAL")) return false;
  if (fresh && !(run(CreateSchemaSql()) && PrepareWrites(result))) return false;
  // Comes last, so that every failure above closes the file without a checkpoint.
  SetCheckpointOnClose(db, true);
  return true;
}

// Also a test of the schema: preparing fails if prefs lacks a column named here or a unique key,
// and the file is then reported as damaged.
bool PreferenceDatabase::PrepareWrites(Opened& result) {
  bool prepared =
      Prepare(upsert_, "INSERT INTO prefs (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = ?2") &&
      Prepare(delete_, "DELETE FROM prefs WHERE key = ?1") && Prepare(deleteAll_, "DELETE FROM prefs");
  return prepared || Refuse(result, true, sqlite3_errmsg(db_.get()));
}

bool PreferenceDatabase::Load(Opened& result) {
  Statement select;
  if (!Prepare(select, "SELECT key, value FROM prefs")) return Refuse(result, true, sqlite3_errmsg(db_.get()));
  int rc, unreadable = 0;
  while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
    auto* key = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 0));
    PrefValue value;
    if (key && ReadValue(select.get(), 1, value)) {
      result.values.emplace(std::string(key, sqlite3_column_bytes(select.get(), 0)), std::move(value));
    } else {
      // The row is only left out of the values; it stays in the file.
      ++unreadable;
    }
  }
  // The loop ends on an error as well as after the last row, and only SQLITE_DONE means that all
  // were read.
  if (rc != SQLITE_DONE) return Refuse(result, IsDamage(rc), sqlite3_errmsg(db_.get()));
  if (unreadable > 0) {
    Log::Warning(
        Log::Cat("preferences: skipped ", unreadable, " entries of ", file_, " that hold no int, float or text"));
  }
  return true;
}

std::filesystem::path PreferenceDatabase::MoveAside(const std::filesystem::path& file) {
  std::string suffix = ".damaged-" + UtcStamp();
  std::filesystem::path aside = WithSuffix(file, suffix);
  // A rename would replace a file of that name, so a taken name gets "-2", then "-3" and so on.
  for (int n = 2; std::filesystem::exists(aside); ++n) aside = WithSuffix(file, suffix + "-" + std::to_string(n));

  // The log companions keep SQLite's naming, so that the kept-aside copy still opens whole. SQLite
  // deletes a log it finds next to an empty file, so no fresh store may start unless all moved.
  std::error_code error;
  // The main file goes first: if it cannot be moved, error is set and the companions stay beside
  // it.
  std::filesystem::rename(file, aside, error);
  for (const char* companion : {"-wal", "-shm"}) {
    std::filesystem::path from = WithSuffix(file, companion);
    if (!error && std::filesystem::exists(from)) std::filesystem::rename(from, WithSuffix(aside, companion), error);
  }
  if (error) {
    Log::Error(Log::Cat("preferences: could not move ", file, " aside: ", error.message()));
    return {};
  }
  return aside;
}

bool PreferenceDatabase::Prepare(Statement& statement, const char* sql) {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v3(db_.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
  // On failure SQLite sets raw to null, so the statement ends up empty.
  statement.reset(raw);
  return rc == SQLITE_OK;
}

bool PreferenceDatabase::Write(std::string_view key, const PrefValue& value) {
  BindText(upsert_.get(), 1, key);
  BindValue(upsert_.get(), 2, value);
  return Run(upsert_.get(), "save", key);
}

bool PreferenceDatabase::Delete(std::string_view key) {
  BindText(delete_.get(), 1, key);
  return Run(delete_.get(), "delete", key);
}

bool PreferenceDatabase::DeleteAll() { return Run(deleteAll_.get(), "delete", "every key"); }

// Runs BEGIN, the steps and COMMIT, with stored turning false at the first failure and staying so.
bool PreferenceDatabase::Commit(const Batch& batch) {
  if (batch.Empty()) return true;
  sqlite3* db = db_.get();
  bool stored = Exec(db, "BEGIN IMMEDIATE") == SQLITE_OK;
  auto step = [&](sqlite3_stmt* statement) {
    stored = stored && sqlite3_step(statement) == SQLITE_DONE;
    // Reset even when the step was skipped or failed, as the same statement serves the next change
    // and the next call.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
  };
  // Goes before the changes, which therefore survive it: deleteAll with a = 1 leaves just a in the
  // table.
  if (batch.deleteAll) step(deleteAll_.get());
  for (const auto& [key, value] : batch.changes) {
    if (!stored) break;
    BindText(value ? upsert_.get() : delete_.get(), 1, key);
    if (value) BindValue(upsert_.get(), 2, *value);
    step(value ? upsert_.get() : delete_.get());
  }
  stored = stored && Exec(db, "COMMIT") == SQLITE_OK;
  // Copied now, because the ROLLBACK below would replace the connection's message.
  std::string error = stored ? "" : sqlite3_errmsg(db);
  // Autocommit is back on if BEGIN failed or SQLite has already rolled back by itself; a ROLLBACK
  // would then be an error.
  if (!stored && !sqlite3_get_autocommit(db)) Exec(db, "ROLLBACK");
  if (!stored && !failing_) {
    Log::Error(Log::Cat("preferences: could not save ", batch.changes.size(), " changes in ", file_, ": ", error));
  }
  if (stored && failing_) Log::Info(Log::Cat("preferences: ", file_, " takes writes again"));
  failing_ = !stored;
  return stored;
}

bool PreferenceDatabase::Run(sqlite3_stmt* statement, std::string_view verb, std::string_view key) {
  bool stored = sqlite3_step(statement) == SQLITE_DONE;
  // Reported before the reset, while sqlite3_errmsg still describes the step.
  Report(!stored, verb, key);
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  return stored;
}

void PreferenceDatabase::Report(bool failed, std::string_view verb, std::string_view key) {
  if (failed && !failing_) {
    // One line per run of failures: a full disk would otherwise flood the log.
    Log::Error(Log::Cat("preferences: could not ", verb, " \"", key, "\" in ", file_, ": ", sqlite3_errmsg(db_.get())));
  }
  // A success clears the flag, so the next failure is logged again.
  failing_ = failed;
}

void PreferenceDatabase::Flush() {
  // TRUNCATE copies the whole log into the main file, syncs it and cuts the log to zero length.
  int rc = sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  if (rc != SQLITE_OK && !failing_) {
    Log::Error(Log::Cat("preferences: could not save ", file_, " to disk: ", sqlite3_errmsg(db_.get())));
    return;
  }
  // Done once per connection; after a failed sync the flag stays false and the next Flush tries
  // again.
  if (!folderSynced_) folderSynced_ = SyncFolder(file_.parent_path());
}

}  // namespace engine
