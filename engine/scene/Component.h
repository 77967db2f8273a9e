#pragma once

#include <memory>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/Routine.h"

namespace engine {

class Node;
class LayoutContext;

// A behaviour attached to a node. Lifecycle, in this order: Awake when created, OnEnable each
// time it becomes active in the hierarchy, Start once before its first Update, Update and
// LateUpdate every frame while active, OnDisable, OnDestroy.
class Component {
 public:
  virtual ~Component();
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  Node* GetNode() const { return node_; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const;
  bool IsDestroyed() const { return destroyed_; }
  // A token that expires when the component is destroyed.
  std::weak_ptr<const void> Life() const { return life_; }

  // Starts a routine owned by this component; it stops when the node is deactivated or
  // destroyed. An inactive component starts nothing (a warning is written).
  RoutineHandle StartRoutine(Routine routine);
  void StopAllRoutines();

  // Deferred to the end of the frame.
  static void Destroy(Component* component);

  // The type name used in layouts and dumps.
  virtual std::string_view TypeName() const { return "Component"; }
  // Reads the properties a layout gives; references to other nodes resolve through ctx.
  virtual void Load(const nlohmann::json& props, const LayoutContext& ctx);
  // Adds the component's observable state to a dump of the node tree.
  virtual void Dump(nlohmann::json& out) const;

 protected:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

 private:
  friend class Node;
  friend class Runtime;
  friend class Lifecycle;
  Node* node_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false, started_ = false, enabledNow_ = false, destroyed_ = false, pendingDestroy_ = false;
  std::shared_ptr<const void> life_ = std::make_shared<char>(0);
};

// The first component of T that is created keeps Instance(); a later one destroys itself.
// Call ClaimInstance from Awake; the slot empties when the holder is destroyed.
template <typename T>
class SingleInstance {
 public:
  static T* Instance() { return instance_; }

 protected:
  // False (and the caller destroys itself) when another instance holds the slot.
  bool ClaimInstance() {
    T* self = static_cast<T*>(this);
    if (instance_ && instance_ != self) {
      Component::Destroy(self);
      return false;
    }
    instance_ = self;
    return true;
  }
  ~SingleInstance() {
    if (instance_ == static_cast<T*>(this)) instance_ = nullptr;
  }

 private:
  inline static T* instance_ = nullptr;
};

}  // namespace engine
