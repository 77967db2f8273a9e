/*
 * Owns the world node and the engine services, and runs the frame loop. Components are called
 * through the flat list components_, in the order they were registered, not by walking the tree.
 * Removal during a frame only leaves a null in that list, and destroys asked for are queued;
 * FlushDestroyed carries them out and closes the gaps at the end of the frame. Lifecycle holds the
 * guarded Awake and OnEnable calls that Node and Layouts share.
 */
#include "engine/scene/Runtime.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Log.h"
#include "engine/scene/SceneManager.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Input.h"

#ifndef LUMO_RESOURCE_DIR
#define LUMO_RESOURCE_DIR "."
#endif

namespace engine {
namespace {
Runtime* current = nullptr;
// Counts up for the whole process, so each Runtime gets a generation_ of its own, starting at 1.
uint64_t runtimesMade = 0;
}  // namespace

Runtime::Runtime() : world_("World") {
  assert(!current && "one Runtime at a time");
  // Set before the services below are made, so that Get() works in their constructors.
  current = this;
  generation_ = ++runtimesMade;
  world_.isWorld_ = true;
  world_.activeInHierarchy_ = true;
  // Puts the origin of world space at the screen's lower-left corner.
  world_.pivot_ = {0, 0};
  world_.anchorMin_ = world_.anchorMax_ = {0, 0};
  tweens_ = std::make_unique<TweenManager>();
  input_ = std::make_unique<Input>();
  scenes_ = std::make_unique<SceneManager>(*this);
  const char* env = std::getenv("LUMO_RESOURCES");
  // A variable that is set but empty counts as unset.
  resourceRoot_ = env && *env ? env : LUMO_RESOURCE_DIR;
}

Runtime::~Runtime() {
  routines.StopAll();
  while (world_.ChildCount() > 0) DestroyImmediate(world_.Child(world_.ChildCount() - 1));
  FlushDestroyed();
  // The services go only now because TearDown and FlushDestroyed still use tweens_, and current is
  // cleared last so that OnDestroy callbacks can call Get().
  tweens_.reset();
  input_.reset();
  scenes_.reset();
  current = nullptr;
}

Runtime& Runtime::Get() {
  assert(current && "no Runtime");
  return *current;
}

bool Runtime::Exists() { return current != nullptr; }

void Runtime::SetScreen(ScreenSize size) { screen_ = size; }

Node* Runtime::CreateRoot(std::string name) { return world_.AddChild(std::move(name)); }

Node* Runtime::Find(std::string_view path) { return world_.Find(path); }

void Runtime::Frame(int64_t deltaMicros) {
  clock.AdvanceFrame(deltaMicros);
  dispatcher.Drain(routines);
  input_->Process();
  scenes_->Process();
  StartPending();
  // The size is read anew each round because an Update may add components. Those have not started,
  // so their first Update comes in the next frame, after StartPending.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i];
    if (c && c->started_ && c->IsActiveAndEnabled()) c->Update();
  }
  routines.ResumeFrame();
  tweens_->Update(deltaMicros);
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i];
    if (c && c->started_ && c->IsActiveAndEnabled()) c->LateUpdate();
  }
  if (onDraw) onDraw();
  routines.ResumeEndOfFrame();
  FlushDestroyed();
}

void Runtime::AdvanceSeconds(double seconds, int64_t frameMicros) {
  // Adding 0.5 rounds to the nearest microsecond. Whole frames are run, so the clock may end
  // somewhat past the goal.
  int64_t until = clock.GameMicros() + int64_t(seconds * Clock::kMicros + 0.5);
  while (clock.GameMicros() < until) Frame(frameMicros);
}

void Runtime::StartPending() {
  // Components enabled during a Start get their own Start in the same pass.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i];
    if (c && !c->started_ && c->awoken_ && c->IsActiveAndEnabled()) {
      // Set before the call, so a component gets Start once even if Start leads back here.
      c->started_ = true;
      c->Start();
    }
  }
}

// Leaves a hole instead of erasing, since erasing would shift the list under the index loops in
// Frame and make them skip a component.
void Runtime::Unregister(Component* c) {
  auto it = std::find(components_.begin(), components_.end(), c);
  if (it != components_.end()) {
    *it = nullptr;
    componentsHaveHoles_ = true;
  }
}

// Ends the lifecycle of a subtree but frees nothing; DestroyImmediate does that afterwards.
// OnDisable goes only to components now enabled, and OnDestroy only to those that were awoken.
void Runtime::TearDown(Node& node) {
  // Children first, so that a parent's OnDestroy still sees a consistent subtree above it.
  for (size_t i = node.children_.size(); i-- > 0;) TearDown(*node.children_[i]);
  node.pendingDestroy_ = true;
  for (auto& c : node.components_) {
    if (c->destroyed_) continue;
    routines.StopOwner(c.get());
    if (c->enabledNow_) {
      c->enabledNow_ = false;
      c->OnDisable();
    }
    c->destroyed_ = true;
    if (c->awoken_) c->OnDestroy();
    Unregister(c.get());
  }
  tweens_->KillNode(&node);
}

void Runtime::DestroyImmediate(Node* node) {
  if (!node || node->isWorld_) return;
  TearDown(*node);
  // Deferred destroys of what goes now would reach freed memory at the end of the frame.
  std::erase_if(componentDestroyQueue_, [](Component* c) { return c->destroyed_; });
  // Walks up from each queued node, so nodes anywhere below the one being destroyed leave the
  // queue as well.
  std::erase_if(destroyQueue_, [node](Node* queued) {
    for (Node* n = queued; n; n = n->parent_)
      if (n == node) return true;
    return false;
  });
  auto owned = node->Detach();  // deleted here
}

void Runtime::FlushDestroyed() {
  // Repeats because OnDisable and OnDestroy may queue more. Each round moves the queues into
  // locals first, so new entries do not disturb the loops.
  while (!componentDestroyQueue_.empty() || !destroyQueue_.empty()) {
    auto components = std::move(componentDestroyQueue_);
    componentDestroyQueue_.clear();
    for (Component* c : components) {
      Node* node = c->node_;
      if (!node || c->destroyed_) continue;
      routines.StopOwner(c);
      if (c->enabledNow_) {
        c->enabledNow_ = false;
        c->OnDisable();
      }
      c->destroyed_ = true;
      if (c->awoken_) c->OnDestroy();
      Unregister(c);
      tweens_->KillTarget(c);
      std::erase_if(node->components_, [c](auto& owned) { return owned.get() == c; });
    }
    auto nodes = std::move(destroyQueue_);
    destroyQueue_.clear();
    // A node queued after one of its ancestors has gone with that ancestor already.
    std::vector<std::weak_ptr<const void>> lives;
    // All tokens are taken before anything is deleted. With a parent and then its child queued,
    // destroying the parent frees the child; its token has expired, so the stale pointer is not
    // touched.
    for (Node* n : nodes) lives.push_back(n->Life());
    for (size_t i = 0; i < nodes.size(); ++i)
      if (!lives[i].expired()) DestroyImmediate(nodes[i]);
  }
  if (componentsHaveHoles_) {
    std::erase(components_, nullptr);
    componentsHaveHoles_ = false;
  }
}

// The flag is set first, so Awake runs at most once.
void Lifecycle::Awake(Component& c) {
  if (c.awoken_ || c.destroyed_) return;
  c.awoken_ = true;
  c.Awake();
}

// If the node is inactive nothing happens here; PropagateActive calls OnEnable when it becomes
// active.
void Lifecycle::EnableIfActive(Component& c) {
  if (c.awoken_ && !c.destroyed_ && !c.pendingDestroy_ && c.enabled_ && !c.enabledNow_ &&
      c.node_->ActiveInHierarchy()) {
    c.enabledNow_ = true;
    c.OnEnable();
  }
}

}  // namespace engine
