/*
 * Keeps a component's enabled flag in step with its callbacks and passes routines and destruction
 * on to the Runtime. enabled_ is the wish, while enabledNow_ records that OnEnable has run without
 * its OnDisable, so the two calls stay paired.
 */
#include "engine/scene/Component.h"

#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Runtime.h"

namespace engine {

Component::~Component() = default;

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Before awakening only the flag changes; no callback runs.
  if (!node_ || !awoken_ || destroyed_) return;
  if (enabled && node_->ActiveInHierarchy() && !enabledNow_) {
    enabledNow_ = true;
    OnEnable();
  } else if (!enabled && enabledNow_) {
    enabledNow_ = false;
    OnDisable();
  }
}

bool Component::IsActiveAndEnabled() const {
  return enabled_ && !destroyed_ && node_ && node_->ActiveInHierarchy();
}

RoutineHandle Component::StartRoutine(Routine routine) {
  if (!node_ || !node_->ActiveInHierarchy() || destroyed_) {
    Log::Warning(Log::Cat("routine not started: ", TypeName(), " on ", node_ ? node_->Path() : "?",
                          " is inactive"));
    return {};
  }
  return Runtime::Get().routines.Start(this, std::move(routine));
}

void Component::StopAllRoutines() { Runtime::Get().routines.StopOwner(this); }

void Component::Destroy(Component* component) {
  // The flag keeps a component from being queued twice.
  if (!component || component->pendingDestroy_) return;
  component->pendingDestroy_ = true;
  Runtime::Get().QueueDestroy(component);
}

void Component::Load(const nlohmann::json& props, const LayoutContext&) {
  // Sets the flag directly, without callbacks; a missing key leaves it alone, which is why Dump
  // writes only false.
  if (props.contains("enabled")) enabled_ = props["enabled"].get<bool>();
}

void Component::Dump(nlohmann::json& out) const {
  out["type"] = std::string(TypeName());
  if (!enabled_) out["enabled"] = false;
}

}  // namespace engine
