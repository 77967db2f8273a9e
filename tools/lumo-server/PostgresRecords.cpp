/*
 * Keeps the records in a PostgreSQL database through one libpq connection shared by all callers.
 * Opening checks the URL, connects, and makes or checks the tables before a store is handed out.
 * From then on each operation turns its numbers into text, sends its SQL through Run with the
 * values bound as parameters, and reads the answer back as text. Run holds the mutex for one
 * statement at a time, so whatever must be atomic is written as a single statement.
 */
#include <libpq-fe.h>

#include <memory>
#include <mutex>
#include <vector>

#include "tools/lumo-server/Records.h"
#include "tools/lumo-server/RecordsSchema.h"

namespace server {
namespace {

// Held while one server makes the tables, so that two starting at once do not race in it.
constexpr const char* kSchemaLock = "SELECT pg_advisory_lock(7242135)";
// Must name the same key as kSchemaLock, or the lock stays held until the session ends.
constexpr const char* kSchemaUnlock = "SELECT pg_advisory_unlock(7242135)";
constexpr const char* kUniqueViolation = "23505";

struct ResultFree {
  void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultFree>;

// Null gives an empty string. libpq ends its messages with a newline, which would otherwise split
// the longer error it is put into.
std::string Trimmed(const char* message) {
  std::string text = message ? message : "";
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// Owns the connection it is given and closes it on destruction.
class PostgresRecords final : public Records {
 public:
  explicit PostgresRecords(PGconn* connection) : connection_(connection) {}
  ~PostgresRecords() override { PQfinish(connection_); }

  // The first report inserts the row; later ones only raise reports and move last_seen. A device
  // seen at 100 and again at 250 keeps first_seen 100 and the platform, version and country of its
  // first report.
  bool RecordFirstOpen(const FirstOpenRecord& record, std::string& error) override {
    std::string now = std::to_string(record.now);
    Result result =
        Run("INSERT INTO first_open (app_id, device_id, platform, version, country, device_model, os_version,"
            " track_type, first_seen, last_seen) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $9)"
            " ON CONFLICT (app_id, device_id) DO UPDATE SET reports = first_open.reports + 1, last_seen = $9",
            {record.appId, record.deviceId, record.platform, record.version, record.country, record.deviceModel,
             record.osVersion, record.trackType, now});
    if (Ok(result, PGRES_COMMAND_OK)) return true;
    error = ErrorOf(result);
    return false;
  }

  int64_t RecordedDevices(std::string_view appId) override {
    Result result = Run("SELECT COUNT(*) FROM first_open WHERE app_id = $1", {appId});
    return Ok(result, PGRES_TUPLES_OK) && PQntuples(result.get()) == 1 ? Int(result, 0) : -1;
  }

  // Returns -1 when the query failed and 0 when the device has no row.
  int64_t Reports(std::string_view appId, std::string_view deviceId) override {
    Result result = Run("SELECT reports FROM first_open WHERE app_id = $1 AND device_id = $2", {appId, deviceId});
    if (!Ok(result, PGRES_TUPLES_OK)) return -1;
    return PQntuples(result.get()) == 1 ? Int(result, 0) : 0;
  }

  Put PutTransfer(std::string_view code, std::string_view document, int64_t expiresAt) override {
    std::string expires = std::to_string(expiresAt);
    Result result = Run("INSERT INTO progress_transfer (code, document, expires_at) VALUES ($1, $2, $3)",
                        {code, document, expires});
    if (Ok(result, PGRES_COMMAND_OK)) return Put::Stored;
    // A null result means the connection was lost, so there is no SQLSTATE to read. A code already
    // in the table is told apart from other failures.
    const char* state = result ? PQresultErrorField(result.get(), PG_DIAG_SQLSTATE) : nullptr;
    return state && std::string_view(state) == kUniqueViolation ? Put::CodeTaken : Put::Failed;
  }

  std::optional<std::string> TakeTransfer(std::string_view code, int64_t now, bool& failed) override {
    std::string at = std::to_string(now);
    // Reading and removing in one statement means that of two callers with the same code only one
    // gets the document. A transfer expiring at 500 can be taken at 499 but not at 500, when
    // DeleteExpired may remove it.
    Result result =
        Run("DELETE FROM progress_transfer WHERE code = $1 AND expires_at > $2 RETURNING document", {code, at});
    failed = !Ok(result, PGRES_TUPLES_OK);
    if (failed || PQntuples(result.get()) != 1) return std::nullopt;
    return std::string(PQgetvalue(result.get(), 0, 0), size_t(PQgetlength(result.get(), 0, 0)));
  }

  // The count returned covers the transfers only, not the guess rows cleared first; -1 when
  // deleting the transfers failed.
  int64_t DeleteExpired(int64_t now, int64_t attemptWindowSeconds) override {
    std::string at = std::to_string(now), window = std::to_string(attemptWindowSeconds);
    Run("DELETE FROM progress_guess WHERE locked_until <= $1 AND since <= $1 - $2", {at, window});
    Result result = Run("DELETE FROM progress_transfer WHERE expires_at <= $1", {at});
    return Ok(result, PGRES_COMMAND_OK) ? std::atoll(PQcmdTuples(result.get())) : -1;
  }

  int64_t CountAttempt(std::string_view address, int64_t now, int64_t windowSeconds) override {
    std::string at = std::to_string(now), window = std::to_string(windowSeconds);
    Result result = Run(kCountGuessPostgres, {address, at, window});
    return Ok(result, PGRES_TUPLES_OK) && PQntuples(result.get()) == 1 ? Int(result, 0) : -1;
  }

  // True means that the statement ran, even when no row has this address.
  bool LockOut(std::string_view address, int64_t until) override {
    std::string at = std::to_string(until);
    Result result = Run("UPDATE progress_guess SET locked_until = $2, wrong = 0 WHERE address = $1", {address, at});
    return Ok(result, PGRES_COMMAND_OK);
  }

  int64_t LockedUntil(std::string_view address) override {
    Result result = Run("SELECT locked_until FROM progress_guess WHERE address = $1", {address});
    if (!Ok(result, PGRES_TUPLES_OK)) return -1;
    return PQntuples(result.get()) == 1 ? Int(result, 0) : 0;
  }

  // The tables, made when missing and checked when found.
  bool Prepare(std::string& error) {
    // Waits while another session holds the lock. It belongs to the session, not to a transaction,
    // so it has to be released explicitly.
    Result locked = Run(kSchemaLock, {});
    if (!Ok(locked, PGRES_TUPLES_OK)) {
      error = ErrorOf(locked);
      return false;
    }
    bool ready = true;
    for (const Table& table : kTables) {
      Result made = Run(table.postgresCreate, {});
      if (!Ok(made, PGRES_COMMAND_OK)) {
        error = ErrorOf(made);
        ready = false;
        // Leaves the loop instead of returning, so that the unlock below still runs.
        break;
      }
      Result columns =
          Run("SELECT column_name, data_type FROM information_schema.columns"
              " WHERE table_schema = current_schema() AND table_name = $1 ORDER BY ordinal_position",
              {table.name});
      // Stays empty when the query failed, and goes to the shape check like that.
      std::vector<Column> found;
      for (int row = 0; Ok(columns, PGRES_TUPLES_OK) && row < PQntuples(columns.get()); ++row)
        found.push_back({PQgetvalue(columns.get(), row, 0), PQgetvalue(columns.get(), row, 1)});
      if (!SameShape(found, table)) {
        error = ShapeError(table);
        ready = false;
        break;
      }
    }
    Run(kSchemaUnlock, {});
    return ready;
  }

 private:
  // One statement with text parameters. A connection that broke is made again once, so that a
  // restarted database costs one request, not the server.
  Result Run(const char* sql, std::vector<std::string_view> parameters) {
    // The values go to libpq as null-terminated strings, which a string_view does not promise,
    // hence the copies. They must outlive the pointers taken below.
    std::vector<std::string> texts(parameters.begin(), parameters.end());
    std::vector<const char*> values;
    for (const std::string& text : texts) values.push_back(text.c_str());
    std::lock_guard lock(mutex_);
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (PQstatus(connection_) != CONNECTION_OK) PQreset(connection_);
      Result result(PQexecParams(connection_, sql, int(values.size()), nullptr, values.data(), nullptr, nullptr, 0));
      // A statement the database rejected, such as a duplicate key, leaves the connection fine and
      // is returned at once. Only a lost connection leads to the second attempt.
      if (PQstatus(connection_) == CONNECTION_OK) return result;
    }
    return nullptr;
  }

  static bool Ok(const Result& result, ExecStatusType expected) {
    return result && PQresultStatus(result.get()) == expected;
  }
  // Takes the mutex, so it must not be called with it held; Run has released it by the time its
  // result is here.
  std::string ErrorOf(const Result& result) {
    if (result && PQresultErrorMessage(result.get())[0]) return Trimmed(PQresultErrorMessage(result.get()));
    std::lock_guard lock(mutex_);
    return Trimmed(PQerrorMessage(connection_));
  }
  static int64_t Int(const Result& result, int column) { return std::atoll(PQgetvalue(result.get(), 0, column)); }

  std::mutex mutex_;
  PGconn* connection_;
};

}  // namespace

bool IsPostgresUrl(std::string_view url) { return url.starts_with("postgresql://") || url.starts_with("postgres://"); }

std::string RedactedUrl(std::string_view url) {
  size_t scheme = url.find("://");
  if (scheme == std::string_view::npos) return std::string(url);
  size_t start = scheme + 3;
  size_t at = url.find('@', start);
  size_t slash = url.find('/', start);
  // No user part before the path, so only a password parameter can occur: the text is cut in front
  // of it, or kept whole without one.
  if (at == std::string_view::npos || (slash != std::string_view::npos && slash < at))
    return std::string(url.substr(0, url.find("password=")));
  size_t colon = url.find(':', start);
  std::string redacted(url.substr(0, colon != std::string_view::npos && colon < at ? colon : at));
  if (colon != std::string_view::npos && colon < at) redacted += ":***";
  redacted += url.substr(at);
  // A password may also come as a parameter of the query.
  size_t parameter = redacted.find("password=");
  if (parameter != std::string::npos) redacted = redacted.substr(0, parameter) + "password=***";
  return redacted;
}

std::unique_ptr<Records> OpenPostgresRecords(const std::string& url, std::string& error) {
  if (!IsPostgresUrl(url)) {
    error = "not a postgresql:// URL";
    return nullptr;
  }
  // libpq's messages name the host and the user, never the password.
  PGconn* connection = PQconnectdb(url.c_str());
  if (!connection || PQstatus(connection) != CONNECTION_OK) {
    error = "cannot connect to " + RedactedUrl(url) + ": " + Trimmed(connection ? PQerrorMessage(connection) : "");
    // Needed after a failed connect too, and only once the message has been copied out; null is
    // accepted.
    PQfinish(connection);
    return nullptr;
  }
  // The connection now belongs to the records, so a failing Prepare closes it through the
  // destructor.
  auto records = std::make_unique<PostgresRecords>(connection);
  if (!records->Prepare(error)) {
    error = "cannot use " + RedactedUrl(url) + ": " + error;
    return nullptr;
  }
  return records;
}

}  // namespace server
