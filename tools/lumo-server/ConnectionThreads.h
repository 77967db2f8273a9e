#pragma once

#include <httplib.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace server {

// The server's task queue: one job per accepted connection, which holds its thread for as long as
// the client keeps it alive. A fixed pool smaller than the number of clients would leave the rest
// waiting for whole connections to end, so threads are made when none is free and then reused, up
// to a cap; past the cap, connections wait their turn.
class ConnectionThreads : public httplib::TaskQueue {
 public:
  explicit ConnectionThreads(size_t maxThreads) : maxThreads_(maxThreads) {}
  ~ConnectionThreads() override { shutdown(); }

  void enqueue(std::function<void()> job) override;
  // Runs the jobs still queued, then joins every thread.
  void shutdown() override;

 private:
  void Work();

  const size_t maxThreads_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> threads_;
  size_t idle_ = 0;
  bool stopping_ = false;
};

}  // namespace server
