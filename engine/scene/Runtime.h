#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Dispatcher.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/scene/Node.h"

namespace engine {

class TweenManager;
class Input;
class SceneManager;

struct ScreenSize {
  int width = 1080, height = 1920;
  // Wider than tall: the layouts that put things side by side.
  bool Wide() const { return width > height; }
};

// The running engine: the world's node tree, the clock, the scheduler of routines, the tweens,
// input and scenes, and the frame loop that drives them. One exists at a time; Get() is it.
class Runtime {
 public:
  Runtime();
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  static Runtime& Get();
  static bool Exists();
  // Counts the runtimes made in this process: state that lives as long as an application (the
  // game's singletons) starts afresh with each.
  uint64_t Generation() const { return generation_; }

  static constexpr int kFramesPerSecond = 60;
  static constexpr int64_t kFrameMicros = Clock::kMicros / kFramesPerSecond + 1;  // 16667 µs

  // One frame: posted work, input, scene activation, Start and Update, routines, tweens,
  // LateUpdate, drawing, end-of-frame routines, then deferred destruction.
  void Frame(int64_t deltaMicros = kFrameMicros);
  // Runs frames of the given length until the game clock has advanced by at least seconds.
  void AdvanceSeconds(double seconds, int64_t frameMicros = kFrameMicros);

  Node* CreateRoot(std::string name);
  Node& World() { return world_; }
  // Finds a node by slash path starting with the name of a root.
  Node* Find(std::string_view path);
  void DestroyImmediate(Node* node);

  Clock clock;
  Random random;
  Dispatcher dispatcher;
  RoutineScheduler routines{clock};
  TweenManager& Tweens() { return *tweens_; }
  Input& GetInput() { return *input_; }
  SceneManager& Scenes() { return *scenes_; }

  ScreenSize Screen() const { return screen_; }
  void SetScreen(ScreenSize size);

  // Where layouts/ and assets/ are read from.
  const std::filesystem::path& ResourceRoot() const { return resourceRoot_; }
  void SetResourceRoot(std::filesystem::path root) { resourceRoot_ = std::move(root); }

  // Called once a frame after LateUpdate; the front end draws here.
  std::function<void()> onDraw;

 private:
  friend class Node;
  friend class Component;
  friend class Lifecycle;
  void Register(Component* c) { components_.push_back(c); }
  void Unregister(Component* c);
  void QueueDestroy(Node* node) { destroyQueue_.push_back(node); }
  void QueueDestroy(Component* c) { componentDestroyQueue_.push_back(c); }
  void FlushDestroyed();
  void TearDown(Node& node);
  void StartPending();

  Node world_;
  std::vector<Component*> components_;  // update order; destroyed ones become null until compacted
  bool componentsHaveHoles_ = false;
  std::vector<Node*> destroyQueue_;
  std::vector<Component*> componentDestroyQueue_;
  std::unique_ptr<TweenManager> tweens_;
  std::unique_ptr<Input> input_;
  std::unique_ptr<SceneManager> scenes_;
  ScreenSize screen_;
  std::filesystem::path resourceRoot_;
  uint64_t generation_ = 0;
};

// Runs the lifecycle steps that the layout loader defers until a tree is complete.
class Lifecycle {
 public:
  static void Awake(Component& c);
  static void EnableIfActive(Component& c);
};

}  // namespace engine
