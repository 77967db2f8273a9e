#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/core/Routine.h"

namespace engine {

// Hands work from any thread to the main thread: posted actions and routines run at the start
// of the next frame, in the order they were posted.
class Dispatcher {
 public:
  class Remote;

  Dispatcher();
  ~Dispatcher();
  Dispatcher(const Dispatcher&) = delete;
  Dispatcher& operator=(const Dispatcher&) = delete;

  void Post(std::function<void()> action);
  // The routine is made on the main thread, then started owned by nobody.
  void PostRoutine(std::function<Routine()> makeRoutine);
  // Main thread, once a frame.
  void Drain(RoutineScheduler& routines);
  // A handle for work that may outlive this dispatcher (a background thread's result).
  Remote MakeRemote() const;

 private:
  struct Item {
    std::function<void()> action;
    std::function<Routine()> routine;
  };
  struct Queue {
    std::mutex mutex;
    std::vector<Item> items;
    bool closed = false;
  };
  static bool Push(Queue& queue, Item item);
  std::shared_ptr<Queue> queue_;
};

// Posts to a dispatcher from any thread. Once the dispatcher is gone (its runtime destroyed), a
// post is dropped instead: nothing ever runs on a runtime that no longer exists.
class Dispatcher::Remote {
 public:
  // False when the dispatcher is gone and the action was dropped.
  bool Post(std::function<void()> action) const;

 private:
  friend class Dispatcher;
  explicit Remote(std::shared_ptr<Queue> queue) : queue_(std::move(queue)) {}
  std::shared_ptr<Queue> queue_;
};

}  // namespace engine
