/*
 * Gives each identifier request a thread of its own. A finished thread is joined at the next
 * request and the rest in the destructor, so no worker outlives the object it uses.
 */
#include "engine/platform/AdvertisingId.h"

namespace engine {

// The desktop answers from a thread of its own, as a phone's plug-in does.
DesktopAdvertisingIds::~DesktopAdvertisingIds() {
  std::lock_guard lock(workersMutex_);
  for (auto& worker : workers_) worker.thread.join();
}

void DesktopAdvertisingIds::JoinFinished() {
  std::lock_guard lock(workersMutex_);
  std::erase_if(workers_, [](Worker& worker) {
    // The flag is set after the answer returns, so this join waits only for the thread's last
    // steps.
    if (!*worker.done) return false;
    worker.thread.join();
    return true;
  });
}

void DesktopAdvertisingIds::Request(Answer answer) {
  JoinFinished();
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::lock_guard lock(workersMutex_);
  workers_.push_back({std::thread([this, answer = std::move(answer), done] {
                        std::string id = ReadOrMake();
                        answer(id);
                        *done = true;
                      }),
                      done});
}

}  // namespace engine
