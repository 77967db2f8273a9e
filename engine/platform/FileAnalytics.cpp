/*
 * Turns each event and user property into one line of JSON and appends it to that kind's own file.
 * LogEvent and SetUserProperty build the line and pass it to Append, which opens the file, writes,
 * flushes and tracks failure for each file apart, so trouble with one leaves the other working.
 * Failures go to the log and are not returned to the caller.
 */
#include "engine/platform/FileAnalytics.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"

namespace engine {
namespace {

// The engine clock while a runtime exists (a virtual clock in tests and scripts), else the system's.
int64_t NowMicros() {
  if (Runtime::Exists()) return Runtime::Get().clock.UtcNowMicros();
  using namespace std::chrono;
  return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

std::string IsoUtc(int64_t micros) {
  using namespace std::chrono;
  // Floor rounds down before 1970 too, which keeps the time of day positive: -1 microsecond
  // becomes 1969-12-31T23:59:59.999Z.
  auto time = sys_time<milliseconds>(floor<milliseconds>(microseconds(micros)));
  auto days = floor<std::chrono::days>(time);
  year_month_day ymd{days};
  hh_mm_ss hms{time - days};
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", int(ymd.year()), unsigned(ymd.month()),
                unsigned(ymd.day()), int(hms.hours().count()), int(hms.minutes().count()), int(hms.seconds().count()),
                int(hms.subseconds().count()));
  return text;
}

// Replaces invalid UTF-8 instead of throwing: an odd name must not cost the line.
std::string Dump(const nlohmann::ordered_json& line) {
  // The indent of -1 puts the object on one line, and line breaks inside strings are escaped, so a
  // record cannot span two lines.
  return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

nlohmann::ordered_json ParamsJson(const AnalyticsParams& params) {
  // Made an object explicitly, so that no parameters give {} and not null. A repeated key keeps
  // its first place and takes the last value.
  nlohmann::ordered_json fields = nlohmann::ordered_json::object();
  for (const auto& [key, value] : params)
    fields[key] = std::visit(
        [](const auto& v) -> nlohmann::ordered_json {
          if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::monostate>)
            return nullptr;
          else
            return v;
        },
        value);
  return fields;
}

FileAnalytics::FileAnalytics(const std::filesystem::path& folder) {
  events_.path = folder / "events.jsonl";
  properties_.path = folder / "user_properties.jsonl";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) Log::Error(Log::Cat("analytics: cannot create ", folder.string(), ": ", ec.message()));
}

void FileAnalytics::LogEvent(const std::string& name, const AnalyticsParams& params) {
  Append(events_, Dump({{"time", IsoUtc(NowMicros())}, {"event", name}, {"params", ParamsJson(params)}}));
}

void FileAnalytics::SetUserProperty(const std::string& name, const std::string& value) {
  Append(properties_, Dump({{"time", IsoUtc(NowMicros())}, {"name", name}, {"value", value}}));
}

void FileAnalytics::Append(File& file, const std::string& line) {
  // Opened on first use and kept; after a failure the next line tries again, logging only once.
  if (!file.handle) file.handle.reset(std::fopen(file.path.string().c_str(), "a"));
  // The write may only reach the buffer, so an error such as a full disk can first show in the
  // flush.
  bool written =
      file.handle && std::fputs((line + "\n").c_str(), file.handle.get()) >= 0 && std::fflush(file.handle.get()) == 0;
  if (written) {
    // Success clears the flag, so a later failure is logged again.
    file.failed = false;
    return;
  }
  if (!file.failed) Log::Error(Log::Cat("analytics: cannot write ", file.path.string(), ": ", std::strerror(errno)));
  file.failed = true;
  file.handle.reset();
}

}  // namespace engine
