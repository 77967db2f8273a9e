/*
 * Records log lines through a sink that it adds on construction and removes on destruction, so a
 * test can ask what was logged in between.
 */
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"

// The log lines written while it lives.
class LogCapture {
 public:
  struct Line {
    engine::LogLevel level;
    std::string text;
  };

  // The sink keeps a pointer to this object, which is why copying is deleted: a copy would share
  // the sink's number and remove it twice.
  LogCapture()
      : sink_(engine::Log::AddSink([this](engine::LogLevel level, std::string_view text) {
          lines.push_back({level, std::string(text)});
        })) {}
  ~LogCapture() { engine::Log::RemoveSink(sink_); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // Whether a line at least as severe as `atLeast` contains part.
  bool Has(std::string_view part, engine::LogLevel atLeast = engine::LogLevel::Warning) const {
    return std::any_of(lines.begin(), lines.end(), [&](const Line& line) {
      return line.level >= atLeast && line.text.find(part) != std::string::npos;
    });
  }

  // Counts one level exactly, whereas Has also accepts more severe lines.
  long Count(engine::LogLevel level) const {
    return std::count_if(lines.begin(), lines.end(), [&](const Line& line) { return line.level == level; });
  }

  // Declared before sink_ so that it exists by the time the sink can deliver a line.
  std::vector<Line> lines;

 private:
  int sink_;
};
