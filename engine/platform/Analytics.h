#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

using AnalyticsValue = std::variant<std::monostate, std::string, int64_t, double, bool>;
// In the order the caller wrote them.
using AnalyticsParams = std::vector<std::pair<std::string, AnalyticsValue>>;

// Where the game's analytics events and user properties go.
class AnalyticsSink {
 public:
  virtual ~AnalyticsSink() = default;
  virtual void LogEvent(const std::string& name, const AnalyticsParams& params) = 0;
  virtual void SetUserProperty(const std::string& name, const std::string& value) = 0;
};

// Keeps every event and the latest value of each user property: the default sink, and tests.
class RecordingAnalytics : public AnalyticsSink {
 public:
  struct Event {
    std::string name;
    AnalyticsParams params;
    friend bool operator==(const Event&, const Event&) = default;
  };
  void LogEvent(const std::string& name, const AnalyticsParams& params) override { events_.push_back({name, params}); }
  void SetUserProperty(const std::string& name, const std::string& value) override { properties_[name] = value; }

  const std::vector<Event>& Events() const { return events_; }
  std::vector<Event> EventsNamed(const std::string& name) const {
    std::vector<Event> found;
    for (const auto& event : events_)
      if (event.name == name) found.push_back(event);
    return found;
  }
  // Returns the events since the last call and forgets them.
  std::vector<Event> TakeEvents() { return std::exchange(events_, {}); }
  const std::map<std::string, std::string>& UserProperties() const { return properties_; }

 private:
  std::vector<Event> events_;
  std::map<std::string, std::string> properties_;
};

}  // namespace engine
