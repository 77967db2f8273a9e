#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace server {

// One accepted first-open report, as it is kept.
struct FirstOpenRecord {
  std::string_view appId, deviceId, platform, version, country, deviceModel, osVersion, trackType;
  int64_t now = 0;  // Unix seconds
};

// What lumo-server keeps beyond one request: the tracker's devices and the progress transfers.
// One SQLite file by default; a PostgreSQL database when several servers share them. Every call
// is thread-safe and committed before it returns.
class Records {
 public:
  virtual ~Records() = default;

  // The device's first report adds it, a later one counts it. False, with the reason in error, when
  // it could not be stored.
  virtual bool RecordFirstOpen(const FirstOpenRecord& record, std::string& error) = 0;
  // Devices recorded for the app id; -1 when the records cannot be read.
  virtual int64_t RecordedDevices(std::string_view appId) = 0;
  // How many accepted reports came from the device (0: not recorded; -1: cannot be read).
  virtual int64_t Reports(std::string_view appId, std::string_view deviceId) = 0;

  enum class Put { Stored, CodeTaken, Failed };
  virtual Put PutTransfer(std::string_view code, std::string_view document, int64_t expiresAt) = 0;
  // The document of a code that has not expired by now, deleted in the same step, so that it is
  // served once however many ask at the same time. Nullopt when there is none, or on a failure
  // (then failed is set).
  virtual std::optional<std::string> TakeTransfer(std::string_view code, int64_t now, bool& failed) = 0;
  // Deletes the transfers that expired by now, and the attempts (below) whose window, the longest
  // any count has, and lockout have passed; how many transfers, or -1 on a failure.
  virtual int64_t DeleteExpired(int64_t now, int64_t attemptWindowSeconds) = 0;

  // Attempts by key (what an address did: a wrong code, an upload), shared by every server on the
  // records. Counts one at now: the count runs from the key's first attempt for windowSeconds, then
  // starts again. The count now, or -1 on a failure.
  virtual int64_t CountAttempt(std::string_view key, int64_t now, int64_t windowSeconds) = 0;
  // Refuses the key's attempts until the time given, and starts its count again.
  virtual bool LockOut(std::string_view key, int64_t until) = 0;
  // Until when the key is refused (0 when it never was); -1 on a failure.
  virtual int64_t LockedUntil(std::string_view key) = 0;
};

// The records in folder/tracker.db (an empty folder: in memory). Nullptr, with the reason in error,
// when the file cannot be opened or is not ours (a damaged file, or a table of another shape, is
// left as it is for its owner to look at).
std::unique_ptr<Records> OpenSqliteRecords(const std::filesystem::path& folder, std::string& error);
// The records in the PostgreSQL database of a "postgresql://" or "postgres://" URL (libpq's form).
// The error never holds the URL's password.
std::unique_ptr<Records> OpenPostgresRecords(const std::string& url, std::string& error);
bool IsPostgresUrl(std::string_view url);
// The URL with its password (if any) replaced by "***", for logs and messages.
std::string RedactedUrl(std::string_view url);

}  // namespace server
