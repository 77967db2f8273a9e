/*
 * Answers the tracker's requests: a ping, and first-open reports that arrive as a signed query.
 * Handle passes the target to CheckFirstOpen, which parses it and checks it without touching the
 * records, and an accepted report goes on to Record to be stored. The outcome travels as a
 * TrackerCheck, whose status goes into the JSON body and also picks the HTTP status. Open must
 * succeed first, as it checks the app ids and provides the records.
 */
#include "tools/lumo-server/Tracker.h"

#include <algorithm>
#include <chrono>

namespace server {
namespace {

constexpr std::string_view kFirstOpenPath = "/tracker/firstopen/";
constexpr std::string_view kPingPath = "/tracker/ping";
constexpr size_t kMaxAppIdLength = 64;
// Every field the game sends; "track_type" comes only from a tracking-authorised report.
constexpr std::string_view kRequiredFields[] = {"country",  "device_id", "device_model", "os_version",
                                                "platform", "rd",        "sign",         "version"};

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

int HttpStatusOf(const TrackerCheck& check) {
  switch (check.status) {
    case kAccepted: return 200;
    // Two limits share this status: an overlong target is 414, while too many fields or a field
    // too long is a plain 400.
    case kTooLarge: return check.targetTooLong ? 414 : 400;
    case kNotFound: return 404;
    case kStorageFailed: return 500;
    default: return 400;
  }
}

// Text a record may keep: UTF-8 (no overlong form, no surrogate, nothing past U+10FFFF) without NUL.
bool IsCleanText(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (byte == 0) return false;
    // The lead byte gives the length: 0xC3 >> 5 is 6, so two bytes. A stray continuation byte such
    // as 0x80 matches no pattern and gives 0, which is refused along with a sequence cut off by
    // the end.
    size_t length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : (byte >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    // The mask drops the length bits of the lead byte. For C3 A9, 0xC3 & 0x1F is 3, and the loop
    // makes (3 << 6) | 0x29 = 0xE9.
    uint32_t point = length == 1 ? byte : byte & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
      auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      point = (point << 6) | (next & 0x3F);
    }
    // The smallest code point that needs each length, indexed by length. C0 80 decodes to 0, below
    // 0x80, and is refused as overlong; without this, NUL could slip past the test above.
    constexpr uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < kLeast[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

}  // namespace

// The allowed characters are the ones a URL never needs to escape, so an id can stand in the path
// as it is. The lower bound is the length of the app key.
bool ValidTrackerAppId(std::string_view appId) {
  if (appId.size() < protocol::kAppKeyLength || appId.size() > kMaxAppIdLength) return false;
  return std::all_of(appId.begin(), appId.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
  });
}

TrackerCheck CheckFirstOpen(std::string_view target, const std::set<std::string, std::less<>>& appIds,
                            const TrackerLimits& limits) {
  // The length is tested before anything is parsed, which bounds the work below.
  if (target.size() > limits.maxTargetBytes) {
    TrackerCheck refused = Refuse(kTooLarge, "request too long");
    refused.targetTooLong = true;
    return refused;
  }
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
  // Takes one piece up to the next '&' in each round; without one, the piece is the rest and query
  // becomes empty, which ends the loop.
  while (!query.empty()) {
    size_t end = query.find('&');
    std::string_view piece = query.substr(0, end);
    query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
    // An empty piece, as in a=1&&b=2, is skipped and does not count towards maxFields.
    if (piece.empty()) continue;
    if (++fields > limits.maxFields) return Refuse(kTooLarge, "too many fields");
    // The first '=' divides the piece, so a=b=c is the key a with the value b=c.
    size_t equals = piece.find('=');
    if (equals == std::string_view::npos) return Refuse(kMalformed, "a field without a value");
    // Decoding comes after the splitting, so an escaped & or = stays part of the name or value.
    // The checks below therefore see the decoded text, and maxValueBytes counts decoded bytes.
    auto key = protocol::PercentDecode(piece.substr(0, equals));
    auto value = protocol::PercentDecode(piece.substr(equals + 1));
    if (!key || !value) return Refuse(kMalformed, "a bad escape");
    if (key->empty()) return Refuse(kMalformed, "a field without a name");
    if (!IsCleanText(*key) || !IsCleanText(*value)) return Refuse(kMalformed, "a field that is not UTF-8 text");
    if (key->size() > limits.maxValueBytes || value->size() > limits.maxValueBytes)
      return Refuse(kTooLarge, "a field too long");
    // The signature adds that key itself: a query that brings it cannot be signed unambiguously.
    if (*key == protocol::AppKey(check.appId)) return Refuse(kMalformed, "a reserved field");
    // emplace leaves an existing key alone and reports false, which is how a repeated field is
    // noticed, even if the two were escaped differently.
    if (!check.params.emplace(std::move(*key), std::move(*value)).second)
      return Refuse(kMalformed, "a field given twice");
  }
  for (std::string_view field : kRequiredFields)
    if (check.params.find(std::string(field)) == check.params.end())
      return Refuse(kMissingField, "missing field: " + std::string(field));
  // The other required fields may be empty, but the device id is half of the table's key: empty
  // ones would all count as one device.
  if (check.params.at("device_id").empty()) return Refuse(kMissingField, "missing field: device_id");
  const std::string& sign = check.params.at(std::string(protocol::kSignKey));
  // The signature is computed over the decoded fields, so this must follow the parsing. The cheap
  // tests of length and digits come first; capital hex digits are refused.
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
  // Records passed in the options are used as they are and dir is ignored; otherwise the SQLite
  // file is opened, and on failure error already holds the reason.
  if (!options.records) options.records = OpenSqliteRecords(options.dir, error);
  if (!options.records) return nullptr;
  return std::unique_ptr<Tracker>(new Tracker(std::move(options), std::move(log)));
}

Tracker::Tracker(Options options, LineSink log)
    : options_(std::move(options)), appIds_(options_.appIds.begin(), options_.appIds.end()), log_(std::move(log)) {}

Tracker::~Tracker() = default;

Tracker::Answer Tracker::Handle(std::string_view target) {
  if (target == kPingPath) return {200, Body(kAccepted, "")};
  TrackerCheck check = CheckFirstOpen(target, appIds_, options_.limits);
  // Nothing is stored unless the check accepted the report. A failed store replaces the check, so
  // the client gets a 500 rather than a success.
  if (check.status == kAccepted && !Record(check)) check = Refuse(kStorageFailed, "not stored");
  // Unknown paths are left out of the log. A storage failure logs twice: its cause in Record, then
  // the refusal here.
  if (check.status != kAccepted && check.status != kNotFound && log_)
    log_("tracker: refused a first-open report: " + check.reason);
  return {HttpStatusOf(check), Body(check.status, check.reason)};
}

bool Tracker::Record(const TrackerCheck& check) {
  // Gives an empty text for an absent field, which after the check can be just an optional one
  // such as track_type. The views point into check.params, which outlives the call that stores
  // them.
  auto field = [&](const char* key) -> std::string_view {
    auto it = check.params.find(key);
    return it == check.params.end() ? std::string_view() : std::string_view(it->second);
  };
  int64_t now =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  std::string error;
  if (options_.records->RecordFirstOpen(
          {check.appId, field("device_id"), field("platform"), field("version"), field("country"),
           field("device_model"), field("os_version"), field("track_type"), now},
          error))
    return true;
  if (log_) log_("tracker: cannot store a report: " + error);
  return false;
}

int64_t Tracker::RecordedDevices(const std::string& appId) { return options_.records->RecordedDevices(appId); }

int64_t Tracker::Reports(const std::string& appId, const std::string& deviceId) {
  return options_.records->Reports(appId, deviceId);
}

}  // namespace server
