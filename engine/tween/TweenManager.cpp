#include "engine/tween/TweenManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/tween/TweenCore.h"

namespace engine {

using detail::TweenCore;

TweenManager::TweenManager() = default;
TweenManager::~TweenManager() = default;

void TweenManager::Add(std::shared_ptr<TweenCore> core) {
  // Tweens made during an update start with the next one.
  (updating_ ? added_ : tweens_).push_back(std::move(core));
}

void TweenManager::Update(int64_t deltaMicros) {
  if (updating_) {
    Log::Warning("tween: an update from inside a tween callback is ignored");
    return;
  }
  if (deltaMicros < 0) {
    Log::Warning(Log::Cat("tween: a frame of ", deltaMicros, " µs is not a time; tweens stand still"));
    deltaMicros = 0;
  }
  deltaMicros = std::min(deltaMicros, detail::kForever);
  updating_ = true;
  // Nothing is added to or removed from tweens_ during the pass, so plain references stay valid.
  for (size_t i = 0; i < tweens_.size(); ++i) {
    TweenCore& core = *tweens_[i];
    if (core.killed || core.parent || core.paused) continue;
    core.Advance(deltaMicros);
  }
  updating_ = false;
  std::erase_if(tweens_, [](const auto& core) { return core->Gone() || core->parent; });
  for (auto& core : added_)
    if (!core->Gone() && !core->parent) tweens_.push_back(std::move(core));
  added_.clear();
}

TweenManager::Group TweenManager::Select(const std::function<bool(const TweenCore&)>& match) const {
  Group group;
  for (const auto* list : {&tweens_, &added_})
    for (const auto& core : *list)
      if (!core->parent && !core->Gone() && match(*core)) group.push_back(core);
  return group;
}

void TweenManager::MarkPending(const Group& group) {
  for (const auto& core : group)
    if (core->loops >= 0) core->pendingComplete = true;
}

// Callbacks may kill, complete or start tweens of the same group: the snapshot and the pending
// marks make each member finish once. The counts cover members finished by nested calls too.
int TweenManager::KillGroup(const Group& group, bool complete) {
  if (complete) MarkPending(group);
  for (const auto& core : group) {
    if (core->killed || (complete && core->CompleteNow())) continue;
    if (!core->Shielded()) core->Kill(true);
  }
  return int(std::count_if(group.begin(), group.end(), [](const auto& core) { return core->killed; }));
}

int TweenManager::CompleteGroup(const Group& group) {
  MarkPending(group);
  for (const auto& core : group) core->CompleteNow();
  return int(std::count_if(group.begin(), group.end(), [](const auto& core) { return core->complete; }));
}

int TweenManager::Kill(const void* target, bool complete) {
  if (!target) return 0;
  return KillGroup(Select([target](const TweenCore& core) { return core.target == target; }), complete);
}

int TweenManager::Kill(const std::string& id, bool complete) {
  if (id.empty()) return 0;
  return KillGroup(Select([&id](const TweenCore& core) { return core.id == id; }), complete);
}

int TweenManager::Complete(const void* target) {
  if (!target) return 0;
  return CompleteGroup(Select([target](const TweenCore& core) { return core.target == target && !core.complete; }));
}

int TweenManager::Complete(const std::string& id) {
  if (id.empty()) return 0;
  return CompleteGroup(Select([&id](const TweenCore& core) { return core.id == id && !core.complete; }));
}

void TweenManager::KillAll() {
  KillGroup(Select([](const TweenCore&) { return true; }), false);
}

// Silent kills run no callbacks, so the lists can be walked directly; destroying a screen
// calls this once per node.
void TweenManager::KillSilently(const void* const* targets, size_t count) {
  for (auto* list : {&tweens_, &added_})
    for (const auto& core : *list)
      if (!core->killed && !core->parent && std::find(targets, targets + count, core->target) != targets + count)
        core->Kill(false);
}

void TweenManager::KillTarget(const void* target) {
  if (target) KillSilently(&target, 1);
}

void TweenManager::KillNode(const Node* node) {
  if (!node || (tweens_.empty() && added_.empty())) return;
  std::vector<const void*> targets{node};
  for (const auto& component : node->Components()) {
    // A target may have been given as any class of the component.
    targets.push_back(static_cast<const void*>(component.get()));
    targets.push_back(dynamic_cast<const void*>(component.get()));
  }
  KillSilently(targets.data(), targets.size());
}

int TweenManager::ActiveCount() const {
  int count = 0;
  for (const auto* list : {&tweens_, &added_})
    for (const auto& core : *list) count += !core->parent && !core->Gone();
  return count;
}

}  // namespace engine
