/*
 * Answers tracking requests arriving as URL targets and keeps one SQLite row per pair of app id
 * and device id. A target passes first through a check that touches no database and yields either
 * a refusal or an app id with decoded, signed fields; an accepted one is then written, and the
 * outcome becomes an HTTP status with a small JSON body. The database is opened and its table made
 * before a Tracker exists, so the methods can rely on both. Writes and the two counting queries
 * share that one connection and take the same mutex.
 */
#include "tools/lumo-server/Tracker.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>

namespace server {
namespace {

constexpr std::string_view kFirstOpenPath = "/tracker/firstopen/";
constexpr std::string_view kPingPath = "/tracker/ping";
constexpr const char* kDatabaseName = "tracker.db";
// How long SQLite retries on a lock held by another connection before a statement fails as busy.
constexpr int kBusyMillis = 2000;
constexpr size_t kMaxAppIdLength = 64;
// Every field the game sends; "track_type" comes only from a tracking-authorised report.
constexpr std::string_view kRequiredFields[] = {"country",  "device_id", "device_model", "os_version",
                                                "platform", "rd",        "sign",         "version"};

// The result carries no app id and no fields, so nothing parsed before the refusal reaches the
// caller.
TrackerCheck Refuse(int status, std::string reason) {
  TrackerCheck check;
  check.status = status;
  check.reason = std::move(reason);
  return check;
}

bool IsLowerHex(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// The reasons are fixed texts, so nothing needs escaping.
std::string Body(int status, std::string_view msg) {
  return "{\"status\":" + std::to_string(status) + ",\"msg\":\"" + std::string(msg) + "\"}";
}

// The finer code still travels in the JSON body. A bad signature, an unknown app or a missing
// field falls to the default and shares 400.
int HttpStatusOf(int status) {
  switch (status) {
    case kAccepted: return 200;
    case kTooLarge: return 414;
    case kNotFound: return 404;
    case kStorageFailed: return 500;
    default: return 400;
  }
}

// SQLite allocates the message, so it is copied into error before being freed. It may be null even
// on failure, hence the fallback to the connection's own text; freeing null does nothing.
bool Exec(sqlite3* db, const char* sql, std::string& error) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  error = message ? message : sqlite3_errmsg(db);
  sqlite3_free(message);
  return false;
}

// One prepared statement, finalised on every path.
class Statement {
 public:
  // A failed prepare leaves the pointer null, so test the object before Bind or Step. Finalising
  // null does nothing.
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr); }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  explicit operator bool() const { return statement_ != nullptr; }
  void Bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the view need not outlive the call. A view
    // with a null data pointer is bound as SQL NULL, not as an empty string.
    sqlite3_bind_text(statement_, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
  }
  void Bind(int index, int64_t value) { sqlite3_bind_int64(statement_, index, value); }
  int Step() { return sqlite3_step(statement_); }
  int64_t Int(int column) { return sqlite3_column_int64(statement_, column); }

 private:
  sqlite3_stmt* statement_ = nullptr;
};

}  // namespace

bool ValidTrackerAppId(std::string_view appId) {
  if (appId.size() < protocol::kAppKeyLength || appId.size() > kMaxAppIdLength) return false;
  // These are the characters a URL leaves unreserved, so a valid id stands in a path without
  // escapes.
  return std::all_of(appId.begin(), appId.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
  });
}

// Runs from cheap to costly: total size, path, app id, then each field, with the signature last.
// The first failure decides the answer.
TrackerCheck CheckFirstOpen(std::string_view target, const std::set<std::string, std::less<>>& appIds,
                            const TrackerLimits& limits) {
  if (target.size() > limits.maxTargetBytes) return Refuse(kTooLarge, "request too long");
  if (!target.starts_with(kFirstOpenPath)) return Refuse(kNotFound, "no such path");
  target.remove_prefix(kFirstOpenPath.size());
  size_t mark = target.find('?');
  if (mark == std::string_view::npos) return Refuse(kMissingField, "no query");
  auto appId = protocol::PercentDecode(target.substr(0, mark));
  if (!appId || appIds.find(*appId) == appIds.end()) return Refuse(kUnknownApp, "unknown app id");

  TrackerCheck check;
  check.appId = *appId;
  std::string_view query = target.substr(mark + 1);
  size_t fields = 0;
  while (!query.empty()) {
    size_t end = query.find('&');
    std::string_view piece = query.substr(0, end);
    // Cut off the piece before looking at it, so that every continue makes progress. In "a=1&&b=2"
    // the middle piece is empty and is skipped without counting as a field.
    query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
    if (piece.empty()) continue;
    if (++fields > limits.maxFields) return Refuse(kTooLarge, "too many fields");
    // The first "=" splits, so "a=b=c" gives the key "a" and the value "b=c".
    size_t equals = piece.find('=');
    if (equals == std::string_view::npos) return Refuse(kMalformed, "a field without a value");
    // Decoding comes after the splitting, so an escaped "&" or "=" stays part of its field.
    auto key = protocol::PercentDecode(piece.substr(0, equals));
    auto value = protocol::PercentDecode(piece.substr(equals + 1));
    if (!key || !value) return Refuse(kMalformed, "a bad escape");
    if (key->empty()) return Refuse(kMalformed, "a field without a name");
    if (key->size() > limits.maxValueBytes || value->size() > limits.maxValueBytes)
      return Refuse(kTooLarge, "a field too long");
    // The signature adds that key itself: a query that brings it cannot be signed unambiguously.
    if (*key == protocol::AppKey(check.appId)) return Refuse(kMalformed, "a reserved field");
    // emplace keeps the first value and reports the clash. Keys are compared decoded, so "rd" and
    // "%72d" are the same field.
    if (!check.params.emplace(std::move(*key), std::move(*value)).second)
      return Refuse(kMalformed, "a field given twice");
  }
  for (std::string_view field : kRequiredFields)
    if (check.params.find(std::string(field)) == check.params.end())
      return Refuse(kMissingField, "missing field: " + std::string(field));
  // Other required fields may be present but empty; the device id may not, being half of the row's
  // key.
  if (check.params.at("device_id").empty()) return Refuse(kMissingField, "missing field: device_id");
  const std::string& sign = check.params.at(std::string(protocol::kSignKey));
  // The length and alphabet tests come first, so a malformed sign is refused without computing a
  // signature.
  if (sign.size() != 32 || !IsLowerHex(sign) || sign != protocol::FirstOpenSignature(check.params, check.appId))
    return Refuse(kBadSignature, "bad sign");
  return check;
}

std::unique_ptr<Tracker> Tracker::Open(Options options, LineSink log, std::string& error) {
  for (const auto& appId : options.appIds) {
    if (!ValidTrackerAppId(appId)) {
      error = "app id \"" + appId + "\" is not 5 to 64 of letters, digits and -._~";
      return nullptr;
    }
  }
  // Without a folder the data lives in memory and goes with the connection.
  std::string file = ":memory:";
  if (!options.dir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(options.dir, ec);
    if (ec) {
      error = "cannot make the folder " + options.dir.string() + ": " + ec.message();
      return nullptr;
    }
    file = (options.dir / kDatabaseName).string();
  }
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr) !=
      SQLITE_OK) {
    error = "cannot open " + file + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
    // A failed open can still leave a handle that must be closed; closing null is harmless.
    sqlite3_close(db);
    return nullptr;
  }
  // Set before the statements below, so that they too wait for a lock instead of failing at once.
  sqlite3_busy_timeout(db, kBusyMillis);
  // An accepted report is on disk before its answer goes out.
  bool ready = Exec(db, "PRAGMA journal_mode=WAL", error) && Exec(db, "PRAGMA synchronous=FULL", error) &&
               Exec(db,
                    "CREATE TABLE IF NOT EXISTS first_open ("
                    " app_id TEXT NOT NULL, device_id TEXT NOT NULL,"
                    " platform TEXT, version TEXT, country TEXT, device_model TEXT, os_version TEXT,"
                    " track_type TEXT, first_seen INTEGER NOT NULL, last_seen INTEGER NOT NULL,"
                    " reports INTEGER NOT NULL DEFAULT 1,"
                    " PRIMARY KEY (app_id, device_id))",
                    error);
  if (!ready) {
    error = "cannot use " + file + ": " + error;
    sqlite3_close(db);
    return nullptr;
  }
  // The Tracker owns db from here and closes it in its destructor; each failure above had to close
  // it itself.
  return std::unique_ptr<Tracker>(new Tracker(std::move(options), std::move(log), db));
}

// appIds_ is filled from options_, since the parameter has already been moved from. Members
// initialise in declaration order, so options_ must stay declared ahead of appIds_.
Tracker::Tracker(Options options, LineSink log, sqlite3* db)
    : options_(std::move(options)),
      appIds_(options_.appIds.begin(), options_.appIds.end()),
      log_(std::move(log)),
      db_(db) {}

Tracker::~Tracker() { sqlite3_close(db_); }

Tracker::Answer Tracker::Handle(std::string_view target) {
  // An exact match: a ping with a query goes on to the check and ends as not found.
  if (target == kPingPath) return {200, Body(kAccepted, "")};
  TrackerCheck check = CheckFirstOpen(target, appIds_, options_.limits);
  if (check.status == kAccepted && !Record(check)) check = Refuse(kStorageFailed, "not stored");
  // Unknown paths are answered but not logged.
  if (check.status != kAccepted && check.status != kNotFound && log_)
    log_("tracker: refused a first-open report: " + check.reason);
  return {HttpStatusOf(check.status), Body(check.status, check.reason)};
}

// A first report at second 100 stores first_seen and last_seen 100 with reports 1. A repeat at 250
// leaves first_seen and the descriptive columns alone, moving last_seen to 250 and reports to 2.
bool Tracker::Record(const TrackerCheck& check) {
  auto field = [&](const char* key) -> std::string_view {
    auto it = check.params.find(key);
    // A missing field gives a view without data, stored as NULL; one sent empty is stored as an
    // empty string.
    return it == check.params.end() ? std::string_view() : std::string_view(it->second);
  };
  int64_t now =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  // Taken before the statement is built, so the statement is finalised before the lock is
  // released. It also keeps other methods here from replacing the error text read below.
  std::lock_guard lock(mutex_);
  Statement insert(db_,
                   "INSERT INTO first_open (app_id, device_id, platform, version, country, device_model, os_version,"
                   " track_type, first_seen, last_seen) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?9)"
                   " ON CONFLICT (app_id, device_id) DO UPDATE SET reports = reports + 1, last_seen = ?9");
  if (insert) {
    insert.Bind(1, check.appId);
    insert.Bind(2, field("device_id"));
    insert.Bind(3, field("platform"));
    insert.Bind(4, field("version"));
    insert.Bind(5, field("country"));
    insert.Bind(6, field("device_model"));
    insert.Bind(7, field("os_version"));
    insert.Bind(8, field("track_type"));
    insert.Bind(9, now);
    if (insert.Step() == SQLITE_DONE) return true;
  }
  if (log_) log_(std::string("tracker: cannot store a report: ") + sqlite3_errmsg(db_));
  return false;
}

// The primary key allows one row per device, so counting rows counts devices. An app without
// reports gives 0; -1 means the query failed.
int64_t Tracker::RecordedDevices(const std::string& appId) {
  std::lock_guard lock(mutex_);
  Statement count(db_, "SELECT COUNT(*) FROM first_open WHERE app_id = ?1");
  if (!count) return -1;
  count.Bind(1, appId);
  return count.Step() == SQLITE_ROW ? count.Int(0) : -1;
}

int64_t Tracker::Reports(const std::string& appId, const std::string& deviceId) {
  std::lock_guard lock(mutex_);
  Statement reports(db_, "SELECT reports FROM first_open WHERE app_id = ?1 AND device_id = ?2");
  if (!reports) return -1;
  reports.Bind(1, appId);
  reports.Bind(2, deviceId);
  int step = reports.Step();
  // No row means the device never reported, which is 0; any other outcome is a failure, -1.
  return step == SQLITE_ROW ? reports.Int(0) : step == SQLITE_DONE ? 0 : -1;
}

}  // namespace server
