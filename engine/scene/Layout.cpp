/*
 * Turns JSON layouts into live node trees. Read parses and caches files; Build has BuildTree
 * create the nodes at once but only queue their components as PendingLoad entries. With the tree
 * complete, Build runs Load over the whole queue, then Awake over the whole queue, and only then
 * moves the tree from its inactive holder to its parent. That order lets a property refer to a
 * node declared later in the file, and lets Awake run after every Load. Nested prefabs share the
 * same queue.
 */
#include "engine/scene/Layout.h"

#include <algorithm>
#include <mutex>

#include "engine/core/FileRead.h"
#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"

namespace engine {

using nlohmann::json;

// A function-local static exists from its first use, so Register also works from static
// initialisers, whatever order they run in.
std::map<std::string, ComponentRegistry::Factory, std::less<>>& ComponentRegistry::Factories() {
  static std::map<std::string, Factory, std::less<>> factories;
  return factories;
}

std::unique_ptr<Component> ComponentRegistry::Make(const std::string& name) {
  auto it = Factories().find(name);
  return it == Factories().end() ? nullptr : it->second();
}

// Leading ".." steps climb first and Find takes the rest: "../../close" goes up two parents, then
// looks for "close" there. A non-string, or climbing past the top, gives null silently; only a
// failed Find writes a warning.
Node* LayoutContext::Resolve(const Node* from, const json& ref) const {
  if (!ref.is_string()) return nullptr;
  std::string_view path = ref.get_ref<const std::string&>();
  const Node* base = from;
  if (!path.empty() && path.front() == '/') {
    base = root_;
    path.remove_prefix(1);
  }
  while (base && (path == ".." || path.starts_with("../"))) {
    base = base->Parent();
    path.remove_prefix(std::min<size_t>(path.size(), 3));
  }
  if (!base) return nullptr;
  if (path.empty() || path == ".") return const_cast<Node*>(base);
  Node* found = base->Find(path);
  if (!found) Log::Warning(Log::Cat("layout: no node \"", path, "\" under ", base->Path()));
  return found;
}

namespace layout {

namespace {

// A number a float can hold; 1e300 cannot.
bool IsFloat(const json& v) { return JsonNumber<float>(v).has_value(); }
float FloatOf(const json& v) { return JsonNumberOr<float>(v, 0); }

}  // namespace

Vec2 ToVec2(const json& v, Vec2 fallback) {
  if (v.is_array() && v.size() >= 2 && IsFloat(v[0]) && IsFloat(v[1])) return {FloatOf(v[0]), FloatOf(v[1])};
  if (IsFloat(v)) return {FloatOf(v), FloatOf(v)};
  return fallback;
}

// One number fills all three axes; a two-element array, or a third element that is no float, keeps
// the fallback's z.
Vec3 ToVec3(const json& v, Vec3 fallback) {
  if (IsFloat(v)) return {FloatOf(v), FloatOf(v), FloatOf(v)};
  if (v.is_array() && v.size() >= 2 && IsFloat(v[0]) && IsFloat(v[1]))
    return {FloatOf(v[0]), FloatOf(v[1]), v.size() > 2 && IsFloat(v[2]) ? FloatOf(v[2]) : fallback.z};
  return fallback;
}

Color ToColor(const json& v, Color fallback) {
  if (v.is_string()) {
    const std::string& s = v.get_ref<const std::string&>();
    if (s.size() != 7 && s.size() != 9) return fallback;
    if (s[0] != '#') return fallback;
    try {
      uint32_t value = uint32_t(std::stoul(s.substr(1), nullptr, 16));
      // Six digits get an opaque alpha: "#102030" becomes 0x102030FF.
      if (s.size() == 7) value = (value << 8) | 0xFF;
      return Color::FromHex(value);
    } catch (const std::exception&) {
      return fallback;
    }
  }
  if (v.is_array() && v.size() >= 3 && std::all_of(v.begin(), v.end(), IsFloat)) {
    Color c{FloatOf(v[0]), FloatOf(v[1]), FloatOf(v[2]), v.size() > 3 ? FloatOf(v[3]) : 1.f};
    return c;
  }
  return fallback;
}

}  // namespace layout

namespace {

// Guards cache but is not held while a file is read: two threads may parse the same file, and the
// later store replaces the earlier.
std::mutex cacheMutex;
std::map<std::string, std::shared_ptr<const json>> cache;

// Both pointers are borrowed: the node owns the component, and props points into the parsed JSON.
// For a nested prefab the cache entry keeps that JSON alive, so the cache must not be cleared
// before Build has finished its Load pass.
struct PendingLoad {
  Component* component;
  const json* props;
};

// Absent keys leave the node as it is, so whoever uses a prefab overrides just what it names.
// Order matters: stretch comes first, so an explicit size still wins over its zero size, and
// anchor comes after anchorMin and anchorMax and replaces both.
void ApplyNodeFields(Node& node, const json& desc) {
  using namespace layout;
  if (auto it = desc.find("name"); it != desc.end() && it->is_string()) node.Name(it->get<std::string>());
  if (Get<bool>(desc, "stretch", false)) {
    node.AnchorMin({0, 0});
    node.AnchorMax({1, 1});
    node.SizeDelta({0, 0});
  }
  if (desc.contains("anchorMin")) node.AnchorMin(ToVec2(desc["anchorMin"], node.AnchorMin()));
  if (desc.contains("anchorMax")) node.AnchorMax(ToVec2(desc["anchorMax"], node.AnchorMax()));
  if (desc.contains("anchor")) {
    Vec2 a = ToVec2(desc["anchor"], node.AnchorMin());
    node.AnchorMin(a);
    node.AnchorMax(a);
  }
  if (desc.contains("pivot")) node.Pivot(ToVec2(desc["pivot"], node.Pivot()));
  if (desc.contains("pos")) node.AnchoredPosition(ToVec2(desc["pos"], node.AnchoredPosition()));
  if (desc.contains("size")) node.SizeDelta(ToVec2(desc["size"], node.SizeDelta()));
  if (desc.contains("scale")) {
    Vec3 s = ToVec3(desc["scale"], {1, 1, 1});
    if (desc["scale"].is_array() && desc["scale"].size() == 2) s.z = 1;
    node.LocalScale(s);
  }
  if (desc.contains("rotation")) node.LocalRotation(Get<float>(desc, "rotation", 0));
}

Node* BuildTree(const json& desc, Node* parent, std::vector<PendingLoad>& pending, int depth);

Node* BuildPrefab(const std::string& name, Node* parent, std::vector<PendingLoad>& pending, int depth) {
  auto file = Layouts::Read("prefabs/" + name + ".json");
  if (!file) return nullptr;
  // Counting the step into a prefab lets the depth limit in BuildTree stop a prefab that names
  // itself.
  return BuildTree(*file, parent, pending, depth + 1);
}

Node* BuildTree(const json& desc, Node* parent, std::vector<PendingLoad>& pending, int depth) {
  if (!desc.is_object()) {
    Log::Error("layout: a node must be a JSON object");
    return nullptr;
  }
  if (depth > 64) {
    Log::Error("layout: nodes nest too deep (a prefab that includes itself?)");
    return nullptr;
  }
  Node* node = nullptr;
  if (auto it = desc.find("prefab"); it != desc.end() && it->is_string()) {
    // The prefab's root becomes this node: the fields below are laid over it, and components and
    // children listed here are added to those it brought.
    node = BuildPrefab(it->get<std::string>(), parent, pending, depth);
    if (!node) return nullptr;
  } else {
    node = parent->AddChild("Node");
  }
  ApplyNodeFields(*node, desc);
  if (auto it = desc.find("components"); it != desc.end() && it->is_array()) {
    for (auto& props : *it) {
      std::string type = layout::Get<std::string>(props, "type", "");
      auto component = ComponentRegistry::Make(type);
      if (!component) {
        Log::Error(Log::Cat("layout: unknown component type \"", type, "\" on ", node->Path()));
        continue;
      }
      // Load and Awake later run in queue order: everything a prefab brings comes before the
      // components added where it is used.
      pending.push_back({node->AttachDeferred(std::move(component)), &props});
    }
  }
  if (auto it = desc.find("children"); it != desc.end() && it->is_array())
    for (auto& child : *it) BuildTree(child, node, pending, depth + 1);
  // Activity last, so a node built inactive never enables its subtree on the way.
  if (desc.contains("active")) node->SetActive(layout::Get<bool>(desc, "active", true));
  return node;
}

}  // namespace

// The largest scene is a few hundred KB.
constexpr size_t kMaxLayoutBytes = size_t{16} << 20;

bool Layouts::ReadText(const std::string& absolutePath, std::string& text) {
  std::string error;
  std::optional<std::string> bytes = ReadRegularFile(absolutePath, kMaxLayoutBytes, error);
  if (!bytes) {
    Log::Error(Log::Cat("layout: cannot open ", error));
    return false;
  }
  text = std::move(*bytes);
  return true;
}

std::shared_ptr<const json> Layouts::Parse(const std::string& absolutePath, const std::string& text) {
  auto parsed = json::parse(text, nullptr, false);
  if (parsed.is_discarded()) {
    Log::Error(Log::Cat("layout: ", absolutePath, " is not valid JSON"));
    return nullptr;
  }
  return std::make_shared<const json>(std::move(parsed));
}

std::shared_ptr<const json> Layouts::ReadFile(const std::string& absolutePath) {
  std::string text;
  if (!ReadText(absolutePath, text)) return nullptr;
  return Parse(absolutePath, text);
}

// The key is the full path, so another resource root gets its own entries. Failures are not
// cached: a missing file is tried again on the next call.
std::shared_ptr<const json> Layouts::Read(const std::string& relativePath) {
  std::string path = (Runtime::Get().ResourceRoot() / "layouts" / relativePath).string();
  {
    std::lock_guard lock(cacheMutex);
    if (auto it = cache.find(path); it != cache.end()) return it->second;
  }
  auto file = ReadFile(path);
  if (!file) return nullptr;
  std::lock_guard lock(cacheMutex);
  cache[path] = file;
  return file;
}

void Layouts::ClearCache() {
  std::lock_guard lock(cacheMutex);
  cache.clear();
}

Node* Layouts::Build(const json& desc, Node* parent, bool worldPositionStays) {
  auto& runtime = Runtime::Get();
  // With worldPositionStays the tree is first built under the world, so its position is read
  // there, and the last step moves it to parent.
  Node* buildParent = worldPositionStays || !parent ? &runtime.World() : parent;
  std::vector<PendingLoad> pending;
  // Built inactive so nothing is enabled before the whole tree has been read.
  Node* holder = buildParent->AddChild("__building");
  holder->SetActive(false);
  Node* node = BuildTree(desc, holder, pending, 0);
  if (!node) {
    runtime.DestroyImmediate(holder);
    return nullptr;
  }
  // One context serves the whole queue, so "/" inside a nested prefab means the root built here,
  // not the prefab's own.
  LayoutContext ctx(node);
  for (auto& p : pending) {
    try {
      p.component->Load(*p.props, ctx);
    } catch (const json::exception& e) {
      // A property of the wrong shape: the component keeps whatever it read before it.
      Log::Error(Log::Cat("layout: ", p.component->TypeName(), " on ", p.component->GetNode()->Name(), ": ", e.what()));
    }
  }
  for (auto& p : pending) Lifecycle::Awake(*p.component);
  // The node must leave holder before holder is destroyed, since a node's subtree goes with it.
  // Leaving is also what lets the tree become active.
  node->SetParent(buildParent, false);
  runtime.DestroyImmediate(holder);
  // A tree whose root asked to go while waking (a duplicate singleton) goes at the end of the
  // frame like any other; the caller gets nothing it could hold past that or destroy twice.
  if (node->IsDestroyed()) return nullptr;
  if (parent && buildParent != parent) node->SetParent(parent, true);
  return node;
}

Node* Layouts::Instantiate(const std::string& prefab, Node* parent, bool worldPositionStays) {
  auto file = Read("prefabs/" + prefab + ".json");
  if (!file) return nullptr;
  return Build(*file, parent, worldPositionStays);
}

}  // namespace engine
