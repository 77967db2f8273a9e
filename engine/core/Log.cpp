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
  bool toStderr = true;
  std::map<int, Log::Sink> sinks;
  int lastSink = 0;
};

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

}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  if (s.toStderr) std::cerr << "[" << Tag(level) << "] " << text << '\n';
  if (s.file.is_open()) s.file << "[" << Tag(level) << "] " << text << std::endl;
  for (auto& [id, sink] : s.sinks) sink(level, text);
}

bool Log::OpenFile(const std::filesystem::path& file) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.file.close();
  s.file.open(file, std::ios::app);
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
  s.sinks[++s.lastSink] = std::move(sink);
  return s.lastSink;
}

void Log::RemoveSink(int id) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.sinks.erase(id);
}

}  // namespace engine
