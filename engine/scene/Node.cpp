/*
 * Keeps the scene tree: each parent owns its children and components through unique_ptr, and
 * parent_ is a plain pointer back. All roots hang below a hidden world node. Activity is stored
 * per node and pushed down by PropagateActive, which fires OnEnable and OnDisable on the way.
 * World transforms are not stored but worked out from the parent chain on each call, so a change
 * to an ancestor shows at once.
 */
#include "engine/scene/Node.h"

#include <algorithm>

#include "engine/scene/Runtime.h"

namespace engine {

Node::Node(std::string name) : name_(std::move(name)) {}

Node::~Node() = default;

// Hides the world node, so loops over Parent() stop at a root. Code that needs the root's real
// parent, for the screen size or the siblings, reads parent_ instead.
Node* Node::Parent() const { return parent_ && !parent_->isWorld_ ? parent_ : nullptr; }

// The active flag can be copied without callbacks because the new node has no components yet.
Node* Node::AddChild(std::string name) {
  auto child = std::make_unique<Node>(std::move(name));
  Node* raw = child.get();
  raw->parent_ = this;
  raw->activeInHierarchy_ = activeInHierarchy_;
  children_.push_back(std::move(child));
  return raw;
}

// Hands ownership to the caller; dropping the result deletes the whole subtree. Null when the node
// has no parent, as for the world.
std::unique_ptr<Node> Node::Detach() {
  if (!parent_) return nullptr;
  auto& siblings = parent_->children_;
  auto it = std::find_if(siblings.begin(), siblings.end(), [this](auto& c) { return c.get() == this; });
  if (it == siblings.end()) return nullptr;
  auto self = std::move(*it);
  siblings.erase(it);
  parent_ = nullptr;
  return self;
}

// The node becomes the last child of its new parent. Without worldPositionStays its anchors,
// offset, scale and rotation keep their values and are read against the new parent, so it may jump
// on screen.
void Node::SetParent(Node* parent, bool worldPositionStays) {
  Node* target = parent ? parent : &Runtime::Get().World();
  if (target == parent_) return;
  for (Node* n = target; n; n = n->parent_)
    if (n == this) return;  // never under its own subtree
  // These must be read before Detach, while the old parent chain is still in place.
  Vec3 worldPos = Position();
  float worldRot = Rotation();
  Vec3 worldScale = LossyScale();
  auto self = Detach();
  if (!self) return;
  parent_ = target;
  target->children_.push_back(std::move(self));
  if (worldPositionStays) {
    Vec3 parentScale = target->isWorld_ ? Vec3{1, 1, 1} : target->LossyScale();
    // World scale 2 below a parent of scale 4 needs a local scale of 0.5. A parent axis of scale 0
    // cannot be undone, so that axis gets 1 rather than a division by zero.
    localScale_ = {parentScale.x ? worldScale.x / parentScale.x : 1, parentScale.y ? worldScale.y / parentScale.y : 1,
                   localScale_.z};
    localRotation_ = worldRot - (target->isWorld_ ? 0 : target->Rotation());
    Position(worldPos);
  }
  // Last, so that callbacks see the new parent and the final transform.
  PropagateActive(target->activeInHierarchy_);
}

int Node::SiblingIndex() const {
  if (!parent_) return 0;
  auto& s = parent_->children_;
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i].get() == this) return int(i);
  return 0;
}

void Node::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& s = parent_->children_;
  int from = SiblingIndex();
  // The node itself is among the siblings, so the upper bound is at least 0.
  index = std::clamp(index, 0, int(s.size()) - 1);
  if (from == index) return;
  auto self = std::move(s[from]);
  s.erase(s.begin() + from);
  // index is the final position, counted after the removal: moving A from 0 to 2 in A, B, C leaves
  // B, C, and inserting at 2 gives B, C, A.
  s.insert(s.begin() + index, std::move(self));
}

void Node::SetAsLastSibling() { SetSiblingIndex(parent_ ? int(parent_->children_.size()) - 1 : 0); }
void Node::SetAsFirstSibling() { SetSiblingIndex(0); }

// An empty path gives this node. Among children of the same name the first wins, and inactive ones
// are found too.
Node* Node::Find(std::string_view path) const {
  const Node* current = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Node* next = nullptr;
    for (auto& child : current->children_)
      if (child->name_ == part) {
        next = child.get();
        break;
      }
    if (!next) return nullptr;
    current = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<Node*>(current);
}

std::string Node::Path() const {
  if (!parent_ || parent_->isWorld_) return name_;
  return parent_->Path() + "/" + name_;
}

void Node::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  PropagateActive(parent_ ? parent_->activeInHierarchy_ : true);
}

// Stops where the effective state does not change, since nothing below can change either.
// Components are told before children, and enabledNow_ is set before each callback so that a
// nested call does not fire it twice. The loops go by index because a callback may add components
// or children.
void Node::PropagateActive(bool parentActive) {
  bool now = isWorld_ || (parentActive && activeSelf_);
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  auto& runtime = Runtime::Get();
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (!c->awoken_ || c->destroyed_) continue;
    if (now && c->enabled_ && !c->enabledNow_) {
      c->enabledNow_ = true;
      c->OnEnable();
    } else if (!now) {
      // Depends on the node's activity alone, so routines end even when the component's own
      // enabled flag is off.
      runtime.routines.StopOwner(c);
      if (c->enabledNow_) {
        c->enabledNow_ = false;
        c->OnDisable();
      }
    }
  }
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->PropagateActive(activeInHierarchy_);
}

// Anchors give a share of the parent's size and sizeDelta_ is added: anchors 0 to 1 in a parent
// 200 wide with a delta of -20 give 180. Equal anchors leave just the delta.
Vec2 Node::RectSize() const {
  if (isWorld_) {
    auto s = Runtime::Get().Screen();
    return {float(s.width), float(s.height)};
  }
  Vec2 parentSize = parent_ ? parent_->RectSize() : Vec2{};
  return parentSize * (anchorMax_ - anchorMin_) + sizeDelta_;
}

// The anchor point in the parent's space, whose origin is the parent's pivot. For a 200 by 100
// parent with a centred pivot the lower-left corner is (-100, -50), so an anchor at (1, 1) lies at
// (100, 50). Between split anchors the child's pivot picks the point.
static Vec2 AnchorReference(const Node* parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot) {
  if (!parent) return {};
  Vec2 size = parent->RectSize();
  Vec2 parentMin = size * parent->Pivot() * -1.f;
  Vec2 anchor{Lerp(anchorMin.x, anchorMax.x, pivot.x), Lerp(anchorMin.y, anchorMax.y, pivot.y)};
  return parentMin + size * anchor;
}

Vec3 Node::LocalPosition() const {
  Vec2 p = AnchorReference(parent_, anchorMin_, anchorMax_, pivot_) + anchoredPosition_;
  return {p.x, p.y, 0};
}

// The inverse of the getter: the anchors stay and anchoredPosition_ takes up the difference. z is
// dropped.
void Node::LocalPosition(Vec3 p) {
  anchoredPosition_ = Vec2{p.x, p.y} - AnchorReference(parent_, anchorMin_, anchorMax_, pivot_);
}

Affine Node::LocalMatrix() const {
  Vec3 p = LocalPosition();
  return Affine::Trs({p.x, p.y}, localRotation_, {localScale_.x, localScale_.y});
}

Affine Node::LocalToWorld() const {
  if (isWorld_) return {};
  Affine local = LocalMatrix();
  return parent_ && !parent_->isWorld_ ? parent_->LocalToWorld() * local : local;
}

Vec3 Node::Position() const {
  Vec2 p = LocalToWorld().Apply({0, 0});
  return {p.x, p.y, 0};
}

// Takes the point back through the parent's matrix, then through the anchors.
void Node::Position(Vec3 p) {
  Affine parentToWorld = parent_ && !parent_->isWorld_ ? parent_->LocalToWorld() : Affine{};
  Vec2 local = parentToWorld.Inverse().Apply({p.x, p.y});
  LocalPosition({local.x, local.y, 0});
}

// A plain sum that is not wrapped: 350 and 20 give 370.
float Node::Rotation() const {
  float r = localRotation_;
  for (Node* n = Parent(); n; n = n->Parent()) r += n->localRotation_;
  return r;
}

Vec3 Node::LossyScale() const {
  Vec3 s = localScale_;
  for (Node* n = Parent(); n; n = n->Parent()) s = {s.x * n->localScale_.x, s.y * n->localScale_.y, s.z * n->localScale_.z};
  return s;
}

// node_ is set and the component registered before Awake, so Awake can already use GetNode(). With
// runLifecycle false it stays unawoken, and activity changes pass it by until Lifecycle::Awake
// runs.
Component* Node::Attach(std::unique_ptr<Component> c, bool runLifecycle) {
  Component* raw = c.get();
  raw->node_ = this;
  components_.push_back(std::move(c));
  Runtime::Get().Register(raw);
  if (runLifecycle) {
    Lifecycle::Awake(*raw);
    Lifecycle::EnableIfActive(*raw);
  }
  return raw;
}

// The flag keeps a node from being queued twice; null and the world are ignored.
void Node::Destroy(Node* node) {
  if (!node || node->pendingDestroy_ || node->isWorld_) return;
  node->pendingDestroy_ = true;
  Runtime::Get().QueueDestroy(node);
}

}  // namespace engine
