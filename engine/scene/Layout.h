#pragma once

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/JsonNumbers.h"
#include "engine/core/Math.h"

namespace engine {

class Component;
class Node;

// Makes components by the type name layouts use ("Image", "PopWindow").
class ComponentRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;
  template <typename T>
  static void Register(std::string name) {
    Factories()[std::move(name)] = [] { return std::make_unique<T>(); };
  }
  static std::unique_ptr<Component> Make(const std::string& name);
  static bool Has(const std::string& name) { return Factories().count(name) > 0; }

 private:
  static std::map<std::string, Factory, std::less<>>& Factories();
};

// Resolves the node references of a layout's component properties. A reference is a slash path
// relative to the component's node ("content/close", ".." for the parent) or, with a leading
// "/", relative to the root of the instantiated layout ("/" is that root).
class LayoutContext {
 public:
  explicit LayoutContext(Node* root) : root_(root) {}
  Node* Resolve(const Node* from, const nlohmann::json& ref) const;
  template <typename T>
  T* ResolveComponent(const Node* from, const nlohmann::json& ref) const;
  // The node (T = Node) or the component T that the optional property key of props names: null
  // when props has no such key, or when the reference names nothing (with a warning).
  template <typename T = Node>
  T* Optional(const Node* from, const nlohmann::json& props, std::string_view key) const;
  Node* Root() const { return root_; }

 private:
  Node* root_;
};

// Layout files under layouts/ describe node trees: a prefab file (layouts/prefabs/NAME.json) is
// one node, a scene file (layouts/scenes/NAME.json) has "roots". A node is
//   {"name", "active", "anchorMin", "anchorMax", "pivot", "pos", "size", "scale", "rotation",
//    "stretch", "components": [{"type": ..., properties...}], "children": [...],
//    "prefab": NAME}
// where "prefab" instantiates that prefab and applies the other fields over it.
class Layouts {
 public:
  // Parsed files are cached by name; a missing or malformed file gives null with an error line.
  static std::shared_ptr<const nlohmann::json> Read(const std::string& relativePath);
  static std::shared_ptr<const nlohmann::json> ReadFile(const std::string& absolutePath);
  static bool ReadText(const std::string& absolutePath, std::string& text);
  static std::shared_ptr<const nlohmann::json> Parse(const std::string& absolutePath, const std::string& text);
  static void ClearCache();

  // Builds a prefab under parent (nullptr: a new root). With worldPositionStays the prefab's
  // position is taken as a world position.
  static Node* Instantiate(const std::string& prefab, Node* parent = nullptr, bool worldPositionStays = false);
  // Builds a node description (one node of a layout) under parent. Both give null when the
  // tree cannot be built, or when its root destroyed itself while waking.
  static Node* Build(const nlohmann::json& node, Node* parent, bool worldPositionStays = false);
};

// Readers for the value shapes layouts use.
namespace layout {
Vec2 ToVec2(const nlohmann::json& v, Vec2 fallback = {});
Vec3 ToVec3(const nlohmann::json& v, Vec3 fallback = {});
// "#RRGGBB", "#RRGGBBAA" or [r, g, b, a] with channels in [0, 1].
Color ToColor(const nlohmann::json& v, Color fallback = {});
// A number outside T's range, like a value of another type, gives fallback.
template <typename T>
T Get(const nlohmann::json& props, std::string_view key, T fallback) {
  auto it = props.find(key);
  if (it == props.end() || it->is_null()) return fallback;
  if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) return JsonNumberOr<T>(*it, fallback);
  try {
    return it->get<T>();
  } catch (const nlohmann::json::exception&) {
    return fallback;
  }
}
}  // namespace layout

}  // namespace engine

#include "engine/scene/Node.h"

template <typename T>
T* engine::LayoutContext::ResolveComponent(const Node* from, const nlohmann::json& ref) const {
  Node* n = Resolve(from, ref);
  return n ? n->GetComponent<T>() : nullptr;
}

template <typename T>
T* engine::LayoutContext::Optional(const Node* from, const nlohmann::json& props, std::string_view key) const {
  auto it = props.find(key);
  if (it == props.end()) return nullptr;
  if constexpr (std::is_same_v<T, Node>)
    return Resolve(from, *it);
  else
    return ResolveComponent<T>(from, *it);
}
