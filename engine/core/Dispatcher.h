#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "engine/core/Routine.h"

namespace engine {

// Hands work from any thread to the main thread: posted actions and routines run at the start
// of the next frame, in the order they were posted.
class Dispatcher {
 public:
  void Post(std::function<void()> action);
  // The routine is made on the main thread, then started owned by nobody.
  void PostRoutine(std::function<Routine()> makeRoutine);
  // Main thread, once a frame.
  void Drain(RoutineScheduler& routines);

 private:
  struct Item {
    std::function<void()> action;
    std::function<Routine()> routine;
  };
  std::mutex mutex_;
  std::vector<Item> queue_;
};

}  // namespace engine
