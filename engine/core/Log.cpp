/*
 * Sends each log line to standard error, to a file once one is open, and to the registered sinks.
 * One LogState and its mutex serve all threads, so lines do not mix and sinks run one at a time.
 * Write counts the bytes it adds and calls Rotate before a line that would not fit.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>

namespace engine {
namespace {

struct LogState {
  std::mutex mutex;
  std::ofstream file;
  std::filesystem::path path;
  uintmax_t written = 0, maxBytes = 0;
  bool toStderr = true;
  std::map<int, Log::Sink> sinks;
  int lastSink = 0;
};

// Built on first use, so code that logs during static initialisation finds it ready.
LogState& State() {
  static LogState state;
  return state;
}

const char* Tag(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

// Called with the lock held, before a line that would take the file past its bound.
void Rotate(LogState& s) {
  s.file.close();
  std::error_code error;
  std::filesystem::path older = s.path;
  older += ".1";
  std::filesystem::rename(s.path, older, error);
  // When the rename fails (a read-only folder) the file starts over rather than growing on.
  s.file.open(s.path, error ? std::ios::trunc : std::ios::app);
  s.written = 0;
}

}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  if (s.toStderr) std::cerr << "[" << Tag(level) << "] " << text << '\n';
  if (s.file.is_open()) {
    // The 4 is "[", "] " and the newline: "hi" at Info gives 4 + 4 + 2 = 10 bytes.
    const uintmax_t bytes = 4 + std::string_view(Tag(level)).size() + text.size();
    // An empty file takes even a line longer than maxBytes; rotating would not make it fit.
    if (s.written > 0 && s.written + bytes > s.maxBytes) Rotate(s);
    s.file << "[" << Tag(level) << "] " << text << std::endl;
    s.written += bytes;
  }
  // Sinks run with the lock held, so a sink must not call back into Log.
  for (auto& [id, sink] : s.sinks) sink(level, text);
}

bool Log::OpenFile(const std::filesystem::path& file, uintmax_t maxBytes) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.file.close();
  s.path = file;
  s.maxBytes = maxBytes;
  std::error_code error;
  // Text from earlier runs counts towards the bound; a missing file counts as 0.
  s.written = std::filesystem::file_size(file, error);
  if (error) s.written = 0;
  if (s.written >= maxBytes) {
    Rotate(s);
  } else {
    s.file.open(file, std::ios::app);
  }
  return s.file.is_open();
}

void Log::CloseFile() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.file.close();
}

void Log::SetStderr(bool on) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.toStderr = on;
}

int Log::AddSink(Sink sink) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  // Ids start at 1 and are not reused after RemoveSink.
  s.sinks[++s.lastSink] = std::move(sink);
  return s.lastSink;
}

void Log::RemoveSink(int id) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.sinks.erase(id);
}

}  // namespace engine
