/*
 * Moves a progress document between devices by way of a one-time code. Post checks the document
 * and stores it under a fresh code; Get trades that code for the document, which leaves the
 * records as it is read. Both ask Refusal whether the address is locked out before they touch a
 * document, and afterwards pass CountAttempt what counts against it: a stored upload, or a code
 * that opened nothing. Counts and lockouts live in the records, so between requests the object
 * itself changes nothing but the time of its next sweep.
 */
#include "tools/lumo-server/ProgressTransfers.h"

#include <sys/random.h>

#include <algorithm>
#include <cerrno>

#include "protocol/ProgressDocument.h"

namespace server {
namespace {

constexpr std::string_view kPostPath = "/progress";
constexpr std::string_view kGetPath = "/progress/";
constexpr int kCodeAttempts = 8;
constexpr int64_t kSweepSeconds = 60;
constexpr int64_t kHour = 3600;

// The message goes into the JSON unescaped, so pass fixed texts without quotes or backslashes.
ContentServer::Reply Error(int status, std::string_view message) {
  return {status, "{\"error\":\"" + std::string(message) + "\"}"};
}

// getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop goes on
// until the whole buffer is filled.
void KernelRandom(uint8_t* bytes, size_t size) {
  while (size > 0) {
    ssize_t got = getrandom(bytes, size, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) std::abort();  // no secure source: never hand out a guessable code
    bytes += got;
    size -= size_t(got);
  }
}

}  // namespace

ProgressTransfers::ProgressTransfers(std::shared_ptr<Records> records, Options options, LineSink log)
    : records_(std::move(records)), options_(std::move(options)), log_(std::move(log)) {
  if (!options_.now)
    options_.now = [] {
      return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
    };
  if (!options_.random) options_.random = KernelRandom;
}

void ProgressTransfers::Serve(ContentServer& server) {
  // The handlers capture this, so the object must outlive the server's use of them.
  server.AddHandler(
      "POST", std::string(kPostPath),
      [this](const ContentServer::Call& call) { return Post(call.target, call.body, call.peer); },
      protocol::kMaxProgressBytes);
  server.AddHandler("GET", std::string(kGetPath),
                    [this](const ContentServer::Call& call) { return Get(call.target, call.peer); });
  server.KeepOutOfLog(std::string(kGetPath));  // a code not yet spent opens a player's progress
}

std::string ProgressTransfers::NewCode() {
  // 32 symbols: five bits of each byte, so every symbol is as likely as the others.
  static_assert(protocol::kTransferCodeAlphabet.size() == 32);
  uint8_t bytes[protocol::kTransferCodeLength];
  options_.random(bytes, sizeof bytes);
  std::string code;
  // The mask keeps the low five bits: byte 229 (0xE5) gives 229 & 31 = 5, the symbol at index 5.
  // Eight of the 256 byte values lead to each symbol.
  for (uint8_t byte : bytes) code += protocol::kTransferCodeAlphabet[byte & 31];
  return code;
}

ContentServer::Reply ProgressTransfers::Post(std::string_view target, std::string_view body, std::string_view peer) {
  if (target != kPostPath) return Error(404, "no such path");
  int64_t now = options_.now();
  // The prefix keeps uploads apart from wrong codes, which Get counts under the bare address in
  // the same table; a lockout for one does not refuse the other.
  const std::string uploads = "upload " + std::string(peer);
  if (auto refused = Refusal(uploads, now)) return *refused;
  std::string reason;
  if (!protocol::ReadProgress(body, reason)) {
    if (log_) log_("progress: refused a document: " + reason);
    return Error(400, "not a progress document");
  }
  DeleteExpiredNow(now);
  for (int attempt = 0; attempt < kCodeAttempts; ++attempt) {
    std::string code = NewCode();
    switch (records_->PutTransfer(code, body, now + options_.lifetimeSeconds)) {
      case Records::Put::Stored:
        // Counted once the document is stored, so a refused document costs nothing. With the
        // default of 10, the tenth upload still gets its code and starts the lockout; the eleventh
        // is answered 429.
        CountAttempt(uploads, now, kHour, options_.uploadsPerHour, kHour);
        return {200, "{\"code\":\"" + code + "\",\"expires\":" + std::to_string(now + options_.lifetimeSeconds) + "}"};
      // A clash with a code in use draws a new one, up to kCodeAttempts times.
      case Records::Put::CodeTaken: continue;
      // This break leaves just the switch; raising attempt to the limit is what ends the loop,
      // since a storage failure would not be cured by another code.
      case Records::Put::Failed: attempt = kCodeAttempts; break;
    }
  }
  if (log_) log_("progress: cannot store a document");
  return Error(500, "not stored");
}

ContentServer::Reply ProgressTransfers::Get(std::string_view target, std::string_view peer) {
  int64_t now = options_.now();
  DeleteExpiredNow(now);
  const std::string guesses(peer);
  if (auto refused = Refusal(guesses, now)) return *refused;
  auto code = protocol::NormalTransferCode(target.substr(kGetPath.size()));
  bool failed = false;
  // A malformed code never reaches the records, but it leaves document empty with failed unset and
  // so counts as a wrong guess, like an unknown, spent or expired one.
  auto document = code ? records_->TakeTransfer(*code, now, failed) : std::nullopt;
  if (failed) {
    if (log_) log_("progress: cannot read the transfers");
    return Error(500, "not readable");
  }
  if (!document) {
    CountAttempt(guesses, now, options_.guessWindowSeconds, options_.wrongGuesses, options_.lockoutSeconds);
    return Error(404, "no such code");
  }
  return {200, std::move(*document)};
}

std::optional<ContentServer::Reply> ProgressTransfers::Refusal(const std::string& key, int64_t now) {
  int64_t lockedUntil = records_->LockedUntil(key);
  if (lockedUntil < 0) {
    if (log_) log_("progress: cannot read the attempts");
    return Error(500, "not readable");
  }
  // A key is free again at the very second its lockout ends, so Retry-After below is at least 1.
  if (lockedUntil <= now) return std::nullopt;
  Reply refused = Error(429, "too many attempts");
  refused.headers.emplace_back("Retry-After", std::to_string(lockedUntil - now));
  return refused;
}

void ProgressTransfers::CountAttempt(const std::string& key, int64_t now, int64_t windowSeconds, size_t limit,
                                     int64_t lockoutSeconds) {
  int64_t count = records_->CountAttempt(key, now, windowSeconds);
  if (count < 0) {
    if (log_) log_("progress: cannot count an attempt");
    return;
  }
  // With a limit of 20, counts 1 to 19 return here and the twentieth locks the key.
  if (static_cast<size_t>(count) < limit) return;
  if (!records_->LockOut(key, now + lockoutSeconds)) {
    if (log_) log_("progress: cannot refuse " + key);
    return;
  }
  if (log_)
    log_("progress: " + key + ": " + std::to_string(count) + " attempts; refused for " +
         std::to_string(lockoutSeconds) + " s");
}

void ProgressTransfers::DeleteExpiredNow(int64_t now) {
  {
    std::lock_guard lock(mutex_);
    if (now < nextSweep_) return;
    // The next sweep is claimed under the lock and run outside it: one thread deletes while the
    // others go on without waiting. A failed sweep is tried again after kSweepSeconds.
    nextSweep_ = now + kSweepSeconds;
  }
  // Both kinds of count share one table, so the longer window decides. With a guess window of 60 s
  // alone, an upload count would be dropped after a minute and its hour would start afresh.
  int64_t deleted = records_->DeleteExpired(now, std::max(options_.guessWindowSeconds, kHour));
  if (deleted > 0 && log_) log_("progress: deleted " + std::to_string(deleted) + " expired transfers");
  if (deleted < 0 && log_) log_("progress: cannot delete the expired transfers");
}

}  // namespace server
