#include "engine/core/Dispatcher.h"

namespace engine {

void Dispatcher::Post(std::function<void()> action) {
  std::lock_guard lock(mutex_);
  queue_.push_back({std::move(action), {}});
}

void Dispatcher::PostRoutine(std::function<Routine()> makeRoutine) {
  std::lock_guard lock(mutex_);
  queue_.push_back({{}, std::move(makeRoutine)});
}

void Dispatcher::Drain(RoutineScheduler& routines) {
  std::vector<Item> items;
  {
    std::lock_guard lock(mutex_);
    items.swap(queue_);
  }
  for (auto& item : items) {
    if (item.action) item.action();
    if (item.routine) routines.Start(nullptr, item.routine());
  }
}

}  // namespace engine
