#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

// A named node of the scene tree with a rectangle transform (y grows upwards, units are those
// of the parent canvas), an active flag and components.
class Node {
 public:
  explicit Node(std::string name = "Node");
  ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  const std::string& Name() const { return name_; }
  void Name(std::string name) { name_ = std::move(name); }

  // Hierarchy. Roots of the world have Parent() == nullptr.
  Node* Parent() const;
  size_t ChildCount() const { return children_.size(); }
  Node* Child(size_t index) const { return index < children_.size() ? children_[index].get() : nullptr; }
  Node* AddChild(std::string name);
  // Moves this node under parent (nullptr: the world's roots). With worldPositionStays the
  // node keeps its world position, rotation and scale.
  void SetParent(Node* parent, bool worldPositionStays = false);
  int SiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void SetAsFirstSibling();
  // A direct child by name, or a slash-separated path of child names ("rewards/vedio btn").
  Node* Find(std::string_view path) const;
  // The slash path from the world's root.
  std::string Path() const;

  // Activity.
  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  // Rectangle transform.
  Vec2 AnchorMin() const { return anchorMin_; }
  void AnchorMin(Vec2 v) { anchorMin_ = v; }
  Vec2 AnchorMax() const { return anchorMax_; }
  void AnchorMax(Vec2 v) { anchorMax_ = v; }
  Vec2 Pivot() const { return pivot_; }
  void Pivot(Vec2 v) { pivot_ = v; }
  Vec2 AnchoredPosition() const { return anchoredPosition_; }
  void AnchoredPosition(Vec2 v) { anchoredPosition_ = v; }
  Vec2 SizeDelta() const { return sizeDelta_; }
  void SizeDelta(Vec2 v) { sizeDelta_ = v; }
  Vec3 LocalScale() const { return localScale_; }
  void LocalScale(Vec3 v) { localScale_ = v; }
  // Rotation about the screen axis, degrees, counter-clockwise.
  float LocalRotation() const { return localRotation_; }
  void LocalRotation(float degrees) { localRotation_ = degrees; }
  // Position of the pivot in the parent's space (the parent's pivot is the origin).
  Vec3 LocalPosition() const;
  void LocalPosition(Vec3 p);
  // Position of the pivot in world space (screen pixels, origin bottom left).
  Vec3 Position() const;
  void Position(Vec3 p);
  float Rotation() const;  // world rotation in degrees
  Vec3 LossyScale() const;
  // The rectangle's size in its own units, and its lower-left corner relative to the pivot.
  Vec2 RectSize() const;
  Vec2 RectMin() const { return RectSize() * pivot_ * -1.f; }
  Affine LocalToWorld() const;
  Affine LocalMatrix() const;

  // Components.
  template <typename T, typename... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c), true);
    return raw;
  }
  // Attaches without running Awake and OnEnable (the layout loader runs them once the tree
  // is complete).
  Component* AttachDeferred(std::unique_ptr<Component> c) { return Attach(std::move(c), false); }
  template <typename T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) return t;
    return nullptr;
  }
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto& child : children_)
      if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <typename T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) out.push_back(t);
    for (auto& child : children_) child->GetComponentsInChildren<T>(out, includeInactive);
  }
  template <typename T>
  T* GetComponentInParent() const {
    for (const Node* n = this; n; n = n->Parent())
      if (auto* t = n->GetComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

  // Destruction is deferred to the end of the frame; the node and its subtree disappear then.
  static void Destroy(Node* node);
  bool IsDestroyed() const { return pendingDestroy_; }
  std::weak_ptr<const void> Life() const { return life_; }

  // Nodes marked so survive scene changes (only roots matter).
  void SurviveSceneChange() { survivesSceneChange_ = true; }
  bool SurvivesSceneChange() const { return survivesSceneChange_; }

 private:
  friend class Runtime;
  friend class Lifecycle;
  Component* Attach(std::unique_ptr<Component> c, bool runLifecycle);
  void PropagateActive(bool parentActive);
  std::unique_ptr<Node> Detach();

  std::string name_;
  Node* parent_ = nullptr;  // the world's root node for roots
  std::vector<std::unique_ptr<Node>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true, activeInHierarchy_ = false, pendingDestroy_ = false, survivesSceneChange_ = false;
  bool isWorld_ = false;
  Vec2 anchorMin_{0.5f, 0.5f}, anchorMax_{0.5f, 0.5f}, pivot_{0.5f, 0.5f}, anchoredPosition_{}, sizeDelta_{100, 100};
  Vec3 localScale_{1, 1, 1};
  float localRotation_ = 0;
  std::shared_ptr<const void> life_ = std::make_shared<char>(0);
};

// A pointer that turns null once its node or component is destroyed.
template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(T* p) : ptr_(p), life_(p ? p->Life() : std::weak_ptr<const void>{}) {}  // NOLINT: implicit by design
  T* Get() const { return life_.expired() ? nullptr : ptr_; }
  T* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<const void> life_;
};

}  // namespace engine
