/*
 * Checks that the pool runs jobs side by side up to its cap and queues the rest. The jobs count
 * themselves under a mutex and wait on a condition variable, which holds them in place while
 * others arrive. The final counts are read without the lock, so shutdown must first have waited
 * for every queued job.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "tools/lumo-server/ConnectionThreads.h"

using server::ConnectionThreads;

namespace {

// Each keep-alive connection holds its thread: these jobs finish only when all of them run at once.
TEST(ConnectionThreads, RunsAsManyConnectionsAtOnceAsTheCapAllows) {
  constexpr int kConnections = 48;
  std::mutex mutex;
  std::condition_variable changed;
  int started = 0, metAll = 0;
  {
    ConnectionThreads threads(kConnections);
    for (int i = 0; i < kConnections; ++i) {
      threads.enqueue([&] {
        std::unique_lock lock(mutex);
        ++started;
        changed.notify_all();
        // The time-out only keeps a failure from hanging the test.
        if (changed.wait_for(lock, std::chrono::seconds(10), [&] { return started == kConnections; })) ++metAll;
      });
    }
    threads.shutdown();
  }
  EXPECT_EQ(metAll, kConnections);
}

TEST(ConnectionThreads, QueuesConnectionsPastTheCapAndRunsThemAll) {
  std::mutex mutex;
  std::condition_variable changed;
  int running = 0, mostRunning = 0, done = 0;
  bool released = false;
  ConnectionThreads threads(2);
  for (int i = 0; i < 20; ++i) {
    threads.enqueue([&] {
      std::unique_lock lock(mutex);
      mostRunning = std::max(mostRunning, ++running);
      changed.notify_all();
      // The first two jobs hold both threads here; once released is set, the other 18 pass without
      // waiting.
      changed.wait(lock, [&] { return released; });
      --running;
      ++done;
    });
  }
  {
    std::unique_lock lock(mutex);
    // A failed check must not return early, or the waiting jobs would never be released.
    EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return running == 2; }));
    released = true;
  }
  changed.notify_all();
  threads.shutdown();
  EXPECT_EQ(done, 20);
  EXPECT_EQ(mostRunning, 2);
}

}  // namespace
