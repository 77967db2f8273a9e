#pragma once

#include <curl/curl.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/Dispatcher.h"
#include "engine/net/Http.h"

namespace engine {

// The process's one HTTP thread. It drives every transfer through curl's multi interface, so any
// number of requests run at once and a slow server holds up no other request. It starts with the
// first request and is stopped and joined at exit, dropping what is still running at once.
class HttpClient {
 public:
  static HttpClient& Instance();
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Any thread. The result is posted to deliverTo, or dropped when that dispatcher is gone.
  void Start(std::shared_ptr<HttpRequest> request, Dispatcher::Remote deliverTo);
  // Transfers started whose results are not yet posted (any thread; starts no client).
  static size_t InFlight() { return inFlight_; }

 private:
  struct Transfer;

  HttpClient();
  void Run();
  void Begin(std::unique_ptr<Transfer> transfer);
  void FinishCompleted();
  void Remove(CURL* easy);

  CURLM* multi_ = nullptr;
  std::mutex mutex_;
  std::vector<std::unique_ptr<Transfer>> incoming_;     // guarded by mutex_
  bool stopping_ = false;                               // guarded by mutex_
  std::map<CURL*, std::unique_ptr<Transfer>> running_;  // the HTTP thread's own
  std::thread thread_;
  inline static std::atomic<size_t> inFlight_ = 0;
};

}  // namespace engine
