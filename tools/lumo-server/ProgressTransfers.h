#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "tools/lumo-server/ContentServer.h"
#include "tools/lumo-server/Records.h"

namespace server {

// Progress that follows a player to another device: POST /progress keeps a progress document and
// answers {"code":"..."}, a code of random symbols; GET /progress/<code> answers the document once,
// within a lifetime, and then forgets it. Nothing is readable without its code, and an address that
// guesses wrong too often is refused (429) for a while, as is one that uploads too much, counted in
// the records so that every server on them counts the same. Thread-safe.
class ProgressTransfers {
 public:
  struct Options {
    int64_t lifetimeSeconds = 7 * 24 * 3600;
    size_t wrongGuesses = 20;  // in one window, per address; the next request is refused
    int64_t guessWindowSeconds = 60;
    int64_t lockoutSeconds = 600;
    size_t uploadsPerHour = 10;                    // per address; the next is refused until the hour is over
    size_t trackedAddresses = 100'000;             // at most; the oldest are forgotten first past it
    std::function<int64_t()> now;                  // Unix seconds; the system clock by default
    std::function<void(uint8_t*, size_t)> random;  // fills bytes; the kernel's random source by default
  };
  using LineSink = std::function<void(std::string_view)>;
  using Reply = ContentServer::Reply;

  ProgressTransfers(std::shared_ptr<Records> records, Options options, LineSink log);

  // Adds both routes to the server, POST with a body of at most protocol::kMaxProgressBytes.
  void Serve(ContentServer& server);

  Reply Post(std::string_view target, std::string_view body, std::string_view peer);
  Reply Get(std::string_view target, std::string_view peer);

 private:
  std::string NewCode();
  // Counts an attempt under key; once there are limit of them in the window, refuses the key for
  // lockoutSeconds.
  void CountAttempt(const std::string& key, int64_t now, int64_t windowSeconds, size_t limit, int64_t lockoutSeconds);
  // The answer 429 while the key is refused; nullopt when it may go on.
  std::optional<Reply> Refusal(const std::string& key, int64_t now);
  void DeleteExpiredNow(int64_t now);

  std::shared_ptr<Records> records_;
  Options options_;
  LineSink log_;
  std::mutex mutex_;
  int64_t nextSweep_ = 0;
};

}  // namespace server
