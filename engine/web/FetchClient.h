#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "engine/core/Dispatcher.h"
#include "engine/net/Http.h"

namespace engine {

// The browser's HTTP: each GET is one XMLHttpRequest of the page, on the main thread, with the
// desktop client's limits (connection time, whole-transfer time, body size) and error texts. A
// file:// URL reads the program's own file system, and a file that is not there the page's own
// site at the same path below the program's root: the game's level files are site files here.
class FetchClient {
 public:
  static FetchClient& Instance();

  void Start(std::shared_ptr<HttpRequest> request, Dispatcher::Remote deliverTo);
  static size_t InFlight() { return Instance().running_.size(); }
  // From the page: a transfer ended; error empty on a 2xx answer.
  void Finished(int id, long status, std::string error, std::vector<uint8_t> body, int64_t micros);
  // From the page: whether the transfer may go on (false once its request was disposed).
  bool Wanted(int id) const;

  // With true, each transfer runs to its end before Start returns (the page's synchronous form,
  // without the time limits): a driver script's frames do not wait for the network.
  void RunToEnd(bool toEnd) { runToEnd_ = toEnd; }

  // The site path a file:// URL falls back to: relative to the page, or "" when the file lies
  // outside the program's root (such a file is never asked of the site).
  static std::string SitePath(const std::string& file, const std::string& root);

 private:
  struct Transfer {
    std::shared_ptr<HttpRequest> request;
    Dispatcher::Remote deliverTo;
  };
  void Deliver(Transfer transfer, HttpRequest::Result result);

  bool runToEnd_ = false;
  int nextId_ = 1;
  std::map<int, Transfer> running_;
};

}  // namespace engine
