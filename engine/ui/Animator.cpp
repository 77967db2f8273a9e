/*
 * Loads keyframe clips from layout JSON and plays one at a time by writing interpolated values to
 * nodes and graphics. Load checks states, tracks and keys up front and drops what does not fit, so
 * playback can rely on a kept track having at least one key, in time order. StartState rewinds and
 * binds tracks to nodes, Update advances the time, and both end in Apply, which samples the tracks
 * and writes the results. While playing_ is set, current_ must name an entry of states_, because
 * Update looks it up unchecked.
 */
#include "engine/ui/Animator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/scene/Layout.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Image.h"
#include "engine/ui/NameTable.h"

namespace engine {
namespace {
using nlohmann::json;
// Passed as the fallback to the layout conversions, so a NaN first component afterwards is taken
// to mean that no value was read.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

bool AllNumbers(const json& v) {
  return std::all_of(v.begin(), v.end(), [](const json& e) { return JsonNumber<float>(e).has_value(); });
}
}  // namespace

// Packs every property into four floats, with unused slots 0, so Sample can interpolate them all
// alike. An empty result makes ReadTrack reject the whole track.
std::optional<std::array<float, 4>> Animator::ReadValue(Property property, const json& v) {
  bool numeric = JsonNumber<float>(v) || (v.is_array() && AllNumbers(v));
  switch (property) {
    case Property::AnchoredPosition:
    case Property::SizeDelta: {
      if (!numeric) return std::nullopt;
      Vec2 p = layout::ToVec2(v, {kNaN, kNaN});
      if (std::isnan(p.x)) return std::nullopt;
      return std::array<float, 4>{p.x, p.y, 0, 0};
    }
    case Property::LocalPosition:
    case Property::LocalScale: {
      if (!numeric) return std::nullopt;
      Vec3 p = layout::ToVec3(v, {kNaN, kNaN, property == Property::LocalScale ? 1.f : 0.f});
      if (std::isnan(p.x)) return std::nullopt;
      return std::array<float, 4>{p.x, p.y, p.z, 0};
    }
    case Property::Color: {
      if (!v.is_string() && !(v.is_array() && v.size() >= 3 && numeric)) return std::nullopt;
      Color c = layout::ToColor(v, {kNaN, kNaN, kNaN, kNaN});
      if (std::isnan(c.r)) return std::nullopt;
      return std::array<float, 4>{c.r, c.g, c.b, c.a};
    }
    case Property::Active:
      if (!v.is_boolean()) return std::nullopt;
      return std::array<float, 4>{v.get<bool>() ? 1.f : 0.f, 0, 0, 0};
    case Property::Rotation:
    case Property::Alpha:
    case Property::FillAmount:
      if (!JsonNumber<float>(v)) return std::nullopt;
      return std::array<float, 4>{*JsonNumber<float>(v), 0, 0, 0};
  }
  return std::nullopt;
}

// Fills the track step by step and may leave it half filled on failure, so the caller must discard
// it then. One bad key rejects the whole track.
bool Animator::ReadTrack(const std::string& state, const json& desc, Track& track) const {
  static constexpr std::pair<Property, std::string_view> kProperties[] = {
      {Property::AnchoredPosition, "anchoredPosition"},
      {Property::LocalPosition, "localPosition"},
      {Property::LocalScale, "localScale"},
      {Property::Rotation, "rotation"},
      {Property::SizeDelta, "sizeDelta"},
      {Property::Alpha, "alpha"},
      {Property::Color, "color"},
      {Property::FillAmount, "fillAmount"},
      {Property::Active, "active"}};
  auto fail = [&](std::string_view why) {
    Log::Warning(Log::Cat("layout: Animator on ", GetNode()->Path(), ", state \"", state, "\": track skipped, ", why));
    return false;
  };
  if (!desc.is_object()) return fail("not an object");
  track.path = layout::Get<std::string>(desc, "path", "");
  auto property = FromName(kProperties, layout::Get<std::string>(desc, "property", ""));
  if (!property) return fail("unknown property " + desc.value("property", json()).dump());
  track.property = *property;
  std::string easeName = layout::Get<std::string>(desc, "ease", "Linear");
  auto ease = EaseFromName(easeName);
  if (!ease) return fail("unknown ease \"" + easeName + "\"");
  track.ease = *ease;

  auto keys = desc.find("keys");
  if (keys == desc.end() || !keys->is_array() || keys->empty()) return fail("no keys");
  for (const json& key : *keys) {
    if (!key.is_array() || key.size() != 2 || !JsonNumber<float>(key[0])) return fail("a key must be [time, value]");
    auto value = ReadValue(track.property, key[1]);
    if (!value) return fail("a key's value does not fit " + std::string(NameOf(kProperties, track.property)));
    track.keys.push_back({*JsonNumber<float>(key[0]), *value});
  }
  // Stable, so keys with equal times keep their layout order and form a jump: with values 1 then 2
  // both at 0.5, Sample at 0.5 returns 2.
  std::stable_sort(track.keys.begin(), track.keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
  return true;
}

bool Animator::ReadClip(const std::string& name, const json& desc, Clip& clip) const {
  if (!desc.is_object()) {
    Log::Warning(Log::Cat("layout: Animator on ", GetNode()->Path(), ": state \"", name, "\" is not an object"));
    return false;
  }
  clip.loop = layout::Get<bool>(desc, "loop", false);
  if (auto tracks = desc.find("tracks"); tracks != desc.end() && tracks->is_array())
    for (const json& t : *tracks) {
      Track track;
      if (ReadTrack(name, t, track)) clip.tracks.push_back(std::move(track));
    }
  // Without a duration the clip lasts until the latest key of its tracks: ends at 0.3 and 0.5 give
  // 0.5. Calling back() needs a key, which ReadTrack guarantees.
  float lastKey = 0;
  for (const Track& t : clip.tracks) lastKey = std::max(lastKey, t.keys.back().time);
  clip.duration = std::max(0.f, layout::Get<float>(desc, "duration", lastKey));
  return true;
}

void Animator::Load(const json& props, const LayoutContext& ctx) {
  Component::Load(props, ctx);
  if (auto states = props.find("states"); states != props.end() && states->is_object())
    for (auto& [name, desc] : states->items()) {
      Clip clip;
      if (ReadClip(name, desc, clip)) states_[name] = std::move(clip);
    }
  defaultState_ = layout::Get<std::string>(props, "defaultState", "");
  // An unknown default is cleared because OnEnable passes it to StartState, which does not check
  // the name.
  if (!defaultState_.empty() && !HasState(defaultState_)) {
    Log::Warning(Log::Cat("layout: Animator on ", GetNode()->Path(), ": no default state \"", defaultState_, "\""));
    defaultState_.clear();
  }
}

void Animator::Play(std::string_view state) {
  // An owned copy, since the view may point into current_, which StartState overwrites.
  std::string name(state.empty() ? (current_.empty() ? defaultState_ : current_) : state);
  if (name.empty()) return;
  if (!HasState(name)) {
    Log::Warning(Log::Cat("Animator on ", GetNode()->Path(), ": no state \"", name, "\""));
    return;
  }
  if (!state.empty() && name == current_ && playing_) return;
  StartState(name);
}

// The name must exist in states_. Nodes are looked up anew on each start; a track whose node is
// not found keeps a null one and Write skips it. The closing Apply shows the first pose at once
// instead of at the next Update.
void Animator::StartState(const std::string& name) {
  current_ = name;
  time_ = 0;
  playing_ = true;
  for (Track& t : states_.find(name)->second.tracks) {
    Node* node = t.path.empty() ? GetNode() : GetNode()->Find(t.path);
    t.node = node;
    t.graphic = nullptr;
    if (!node) {
      Log::Warning(Log::Cat("Animator on ", GetNode()->Path(), ": state \"", name, "\" has no node \"", t.path, "\""));
      continue;
    }
    if (t.property == Property::Alpha || t.property == Property::Color) t.graphic = node->GetComponent<Graphic>();
    // Only an Image is bound here, which is what makes the static_cast in Write valid.
    if (t.property == Property::FillAmount) t.graphic = node->GetComponent<Image>();
    bool needsGraphic =
        t.property == Property::Alpha || t.property == Property::Color || t.property == Property::FillAmount;
    if (needsGraphic && !t.graphic)
      Log::Warning(Log::Cat("Animator on ", GetNode()->Path(), ": state \"", name, "\": \"", t.path,
                            "\" has no graphic to animate"));
  }
  Apply();
}

void Animator::OnEnable() {
  // A current_ that is still set is left alone, so a state paused by disabling the component
  // resumes; OnDisable clears it when the start should be fresh.
  if (current_.empty() && !defaultState_.empty()) StartState(defaultState_);
}

void Animator::OnDisable() {
  // Still enabled: the node went inactive, and like a fresh object it starts over when it returns.
  if (!Enabled()) return;
  current_.clear();
  playing_ = false;
}

void Animator::Update() {
  if (!playing_) return;
  const Clip& clip = states_.find(current_)->second;
  time_ += float(Runtime::Get().clock.DeltaTime());
  if (time_ >= clip.duration) {
    // A loop keeps the overshoot: at 1.2 in a clip of 0.5, the time becomes 0.2. The duration test
    // avoids fmod by zero, which gives NaN, so a zero-length loop ends like a one-shot clip.
    if (clip.loop && clip.duration > 0) {
      time_ = std::fmod(time_, clip.duration);
    } else {
      // Clamped, so the Apply below samples exactly the clip's end even after a long frame.
      time_ = clip.duration;
      playing_ = false;
    }
  }
  Apply();
}

void Animator::Apply() {
  for (Track& t : states_.find(current_)->second.tracks) Write(t, Sample(t, time_));
}

std::array<float, 4> Animator::Sample(const Track& track, float time) {
  const auto& keys = track.keys;
  // Finds the first key later than time, so a.time <= time < b.time below and the division never
  // meets a zero span. For keys 0.8 at 0 and 1 at 0.5, time 0.25 gives the fraction 0.5, and 0.9
  // with a linear ease.
  auto next = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Key& k) { return t < k.time; });
  if (next == keys.begin()) return keys.front().value;
  if (next == keys.end() || track.property == Property::Active) return std::prev(next)->value;
  const Key& a = *std::prev(next);
  const Key& b = *next;
  float f = Evaluate(track.ease, (time - a.time) / (b.time - a.time));
  std::array<float, 4> v;
  for (size_t i = 0; i < v.size(); ++i) v[i] = Lerp(a.value[i], b.value[i], f);
  return v;
}

void Animator::Write(Track& track, const std::array<float, 4>& v) {
  Node* n = track.node.Get();
  if (!n) return;
  Graphic* g = track.graphic.Get();
  switch (track.property) {
    case Property::AnchoredPosition: n->AnchoredPosition({v[0], v[1]}); break;
    case Property::LocalPosition: n->LocalPosition({v[0], v[1], v[2]}); break;
    case Property::LocalScale: n->LocalScale({v[0], v[1], v[2]}); break;
    case Property::Rotation: n->LocalRotation(v[0]); break;
    case Property::SizeDelta: n->SizeDelta({v[0], v[1]}); break;
    case Property::Alpha:
      if (g) g->Alpha(v[0]);
      break;
    case Property::Color:
      if (g) g->SetColor({v[0], v[1], v[2], v[3]});
      break;
    case Property::FillAmount:
      if (g) static_cast<Image*>(g)->FillAmount(v[0]);
      break;
    case Property::Active: n->SetActive(v[0] >= 0.5f); break;
  }
}

void Animator::Dump(json& out) const {
  Component::Dump(out);
  out["state"] = current_;
  out["playing"] = playing_;
}

}  // namespace engine
