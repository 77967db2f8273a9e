/*
 * Queues work under a mutex and runs it on the thread that drains. The queue is shared with each
 * Remote, so it can outlive the dispatcher; the destructor marks it closed, and later pushes
 * return false.
 */
#include "engine/core/Dispatcher.h"

namespace engine {

Dispatcher::Dispatcher() : queue_(std::make_shared<Queue>()) {}

Dispatcher::~Dispatcher() {
  std::vector<Item> dropped;  // destroyed after the lock is released
  std::lock_guard lock(queue_->mutex);
  queue_->closed = true;
  dropped.swap(queue_->items);
}

bool Dispatcher::Push(Queue& queue, Item item) {
  std::lock_guard lock(queue.mutex);
  if (queue.closed) return false;
  queue.items.push_back(std::move(item));
  return true;
}

void Dispatcher::Post(std::function<void()> action) { Push(*queue_, {std::move(action), {}}); }

void Dispatcher::PostRoutine(std::function<Routine()> makeRoutine) { Push(*queue_, {{}, std::move(makeRoutine)}); }

void Dispatcher::Drain(RoutineScheduler& routines) {
  std::vector<Item> items;
  {
    // Held only for the swap, so an item may post without deadlock; what it posts waits for the
    // next Drain.
    std::lock_guard lock(queue_->mutex);
    items.swap(queue_->items);
  }
  for (auto& item : items) {
    if (item.action) item.action();
    if (item.routine) routines.Start(nullptr, item.routine());
  }
}

Dispatcher::Remote Dispatcher::MakeRemote() const { return Remote(queue_); }

bool Dispatcher::Remote::Post(std::function<void()> action) const { return Push(*queue_, {std::move(action), {}}); }

}  // namespace engine
