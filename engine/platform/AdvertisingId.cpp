/*
 * Holds the process's advertising id service and makes, checks and stores the desktop's id.
 * ReadOrMake looks in memory, then in the file, and calls Make only when neither gives an id that
 * WellFormed accepts. The scripted service answers each request on a new thread.
 */
#include "engine/platform/AdvertisingId.h"

#include <atomic>
#include <cstdint>
#include <fstream>
#include <random>

#include "engine/core/FileRead.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// The file holds one id and its newline.
constexpr size_t kMaxIdFileBytes = 4096;

std::unique_ptr<AdvertisingIds>& Slot() {
  static std::unique_ptr<AdvertisingIds> slot = std::make_unique<DesktopAdvertisingIds>();
  return slot;
}

bool IsLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

}  // namespace

AdvertisingIds& AdvertisingIds::Service() { return *Slot(); }

// Destroys the service installed before, so a reference kept from Service() must not be used
// afterwards.
void AdvertisingIds::Install(std::unique_ptr<AdvertisingIds> service) {
  Slot() = service ? std::move(service) : std::make_unique<DesktopAdvertisingIds>();
}

DesktopAdvertisingIds::DesktopAdvertisingIds(std::filesystem::path file) : file_(std::move(file)) {}

bool DesktopAdvertisingIds::WellFormed(const std::string& text) {
  if (text.size() != 36) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? text[i] != '-' : !IsLowerHex(text[i])) return false;
  }
  // The version digit, first of the third group.
  return text[14] == '4';
}

std::string DesktopAdvertisingIds::Make() {
  static constexpr char kHex[] = "0123456789abcdef";
  std::random_device device;
  for (;;) {
    uint32_t words[4] = {device(), device(), device(), device()};
    std::string id;
    // Counts hex digits, not characters: the dash before digit 12 lands at index 13.
    for (int i = 0; i < 32; ++i) {
      if (i == 8 || i == 12 || i == 16 || i == 20) id += '-';
      // Each word gives eight digits, lowest bits first: digit 9 is bits 4 to 7 of words[1].
      uint32_t value = (words[i / 8] >> (4 * (i % 8))) & 15;
      if (i == 12) value = 4;                // version 4: random
      // Leaves 8, 9, a or b: 13 becomes 8 | 1 = 9.
      if (i == 16) value = 8 | (value & 3);  // the RFC 4122 variant
      id += kHex[value];
    }
    if (id.find("0000") == std::string::npos) return id;
  }
}

std::string DesktopAdvertisingIds::ReadOrMake() {
  // Held through the file work, so threads that ask at the same time get one id.
  std::lock_guard lock(mutex_);
  if (!id_.empty()) return id_;
  if (!file_.empty()) {
    std::string unreadable;
    std::optional<std::string> text = ReadRegularFile(file_, kMaxIdFileBytes, unreadable);
    if (text) {
      // Without a newline, find gives npos and the whole text is taken.
      std::string line = text->substr(0, text->find('\n'));
      if (WellFormed(line)) return id_ = line;
      Log::Warning(Log::Cat("the advertising id in ", file_.string(), " is damaged; a new one is made"));
    }
  }
  // Cached before it is written, so a failed write still leaves one id for the run.
  id_ = Make();
  if (file_.empty()) return id_;
  // Written aside and renamed, so that a crash never leaves half an id.
  std::filesystem::path part = file_;
  part += ".part";
  std::error_code error;
  {
    std::ofstream out(part, std::ios::trunc);
    out << id_ << '\n';
    // A failed open or write also shows here, as the stream keeps its error state.
    if (!out.flush()) error = std::make_error_code(std::errc::io_error);
  }
  if (!error) std::filesystem::rename(part, file_, error);
  if (error) {
    std::filesystem::remove(part, error);
    Log::Warning(Log::Cat("the advertising id cannot be kept in ", file_.string(), "; it lasts for this run only"));
  }
  return id_;
}

ScriptedAdvertisingIds::~ScriptedAdvertisingIds() {
  // The threads use this object's members, so they must end before it does.
  for (auto& thread : threads_) thread.join();
}

void ScriptedAdvertisingIds::Request(Answer answer) {
  ++requests_;
  threads_.emplace_back([this, answer = std::move(answer)] {
    {
      // Released before the answer runs, so the answer may itself call AnswerThread.
      std::lock_guard lock(mutex_);
      answerThread_ = std::this_thread::get_id();
    }
    answer(id_);
  });
}

std::thread::id ScriptedAdvertisingIds::AnswerThread() const {
  std::lock_guard lock(mutex_);
  return answerThread_;
}

}  // namespace engine
