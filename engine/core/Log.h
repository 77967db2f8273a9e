#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Warning, Error };

// The log: every line goes to standard error, to the log file in the data folder once one is
// opened, and to any sink a test adds. Thread-safe.
class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;

  static void Write(LogLevel level, std::string_view text);
  static void Info(std::string_view text) { Write(LogLevel::Info, text); }
  static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  static void Error(std::string_view text) { Write(LogLevel::Error, text); }

  // Concatenates any streamable values: Log::Info("loaded ", n, " levels").
  template <typename... Parts>
  static std::string Cat(const Parts&... parts) {
    std::ostringstream out;
    (out << ... << parts);
    return out.str();
  }

  // Lines go to file until it holds maxBytes; it then becomes file + ".1" (replacing the one
  // before) and a fresh file starts, so the log never holds more than about twice maxBytes.
  static constexpr uintmax_t kMaxFileBytes = 2u << 20;
  static bool OpenFile(const std::filesystem::path& file, uintmax_t maxBytes = kMaxFileBytes);
  static void CloseFile();
  static void SetStderr(bool on);
  static int AddSink(Sink sink);
  static void RemoveSink(int id);
};

}  // namespace engine
