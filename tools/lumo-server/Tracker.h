#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/FirstOpenQuery.h"
#include "tools/lumo-server/Records.h"

namespace server {

// What one first-open report may be, at most.
struct TrackerLimits {
  size_t maxTargetBytes = 2048;  // the whole request target, path and query, as it came
  size_t maxFields = 16;
  size_t maxValueBytes = 256;  // one key or value, decoded
};

// The answer's "status" values.
enum TrackerStatus : int {
  kAccepted = 0,
  kBadSignature = 1,
  kMissingField = 2,
  kUnknownApp = 3,
  kTooLarge = 4,
  kMalformed = 5,
  kNotFound = 6,
  kStorageFailed = 7,
};

// The verdict on one request target, before anything is stored.
struct TrackerCheck {
  int status = kAccepted;
  std::string reason;          // empty when accepted; never holds text from the request
  bool targetTooLong = false;  // answered 414; a refusal of a short request is 400
  std::string appId;
  protocol::QueryParams params;  // decoded, "sign" included
};

// Checks "/tracker/firstopen/<appId>?<query>": the app id is one of appIds, the query within the
// limits, every piece key=value with valid %XX escapes, decoding to UTF-8 text without NUL, and no
// key twice, every field of the report present, and "sign" the signature the game computes over the
// decoded values (the same function, protocol::FirstOpenSignature). Any bytes are safe to give it.
TrackerCheck CheckFirstOpen(std::string_view target, const std::set<std::string, std::less<>>& appIds,
                            const TrackerLimits& limits = {});

// An app id lumo-server accepts: 5 to 64 of letters, digits and "-._~" (it stands in a URL path as
// it is).
bool ValidTrackerAppId(std::string_view appId);

// The event-log server of the first-open report: GET /tracker/firstopen/<appId>?<query> records the
// device once per app id in its records (SQLite or PostgreSQL) and answers {"status":0,"msg":""}; a refused
// report answers a non-zero status with the reason. GET /tracker/ping answers status 0: the game's
// network probe. Thread-safe.
class Tracker {
 public:
  struct Options {
    std::filesystem::path dir;  // holds tracker.db; empty keeps the records in memory
    std::vector<std::string> appIds;
    TrackerLimits limits;
    std::shared_ptr<Records> records;  // set: these records, and dir is not used
  };
  struct Answer {
    int httpStatus = 200;
    std::string body;  // JSON
  };
  using LineSink = std::function<void(std::string_view)>;

  // nullptr, with the reason in error, when the records cannot be opened (a damaged file, or one
  // whose tables have another shape, is left as it is, for its owner to look at).
  static std::unique_ptr<Tracker> Open(Options options, LineSink log, std::string& error);
  ~Tracker();
  Tracker(const Tracker&) = delete;
  Tracker& operator=(const Tracker&) = delete;

  // The answer to a GET of the target (path and query exactly as they came).
  Answer Handle(std::string_view target);

  // Devices recorded for the app id; -1 when the database cannot be read.
  int64_t RecordedDevices(const std::string& appId);
  // How many accepted reports came from the device (0: not recorded).
  int64_t Reports(const std::string& appId, const std::string& deviceId);

 private:
  Tracker(Options options, LineSink log);
  // True when stored; the device's first report adds it, a later one counts it.
  bool Record(const TrackerCheck& check);

  Options options_;
  std::set<std::string, std::less<>> appIds_;
  LineSink log_;
};

}  // namespace server
