#include "engine/automation/NodeDump.h"

#include "engine/scene/Node.h"

namespace engine {

nlohmann::json DumpNode(const Node& node) {
  nlohmann::json out;
  out["name"] = node.Name();
  out["active"] = node.ActiveSelf();
  if (node.ActiveSelf() != node.ActiveInHierarchy()) out["activeInHierarchy"] = node.ActiveInHierarchy();
  Vec2 pos = node.AnchoredPosition(), size = node.RectSize();
  out["pos"] = {pos.x, pos.y};
  out["size"] = {size.x, size.y};
  Vec3 scale = node.LocalScale();
  if (scale != Vec3{1, 1, 1}) out["scale"] = {scale.x, scale.y, scale.z};
  if (node.LocalRotation() != 0) out["rotation"] = node.LocalRotation();
  if (!node.Components().empty()) {
    auto& components = out["components"] = nlohmann::json::array();
    for (auto& c : node.Components()) {
      if (c->IsDestroyed()) continue;
      nlohmann::json entry;
      c->Dump(entry);
      components.push_back(std::move(entry));
    }
  }
  if (node.ChildCount() > 0) {
    auto& children = out["children"] = nlohmann::json::array();
    for (size_t i = 0; i < node.ChildCount(); ++i) children.push_back(DumpNode(*node.Child(i)));
  }
  return out;
}

}  // namespace engine
