#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "engine/tween/Ease.h"
#include "engine/ui/Graphic.h"

namespace engine {

// Plays named states whose clips the layout defines:
//   "states": {"pop": {"duration": 0.5, "loop": false, "tracks": [
//       {"path": "icon", "property": "localScale", "ease": "OutBack", "keys": [[0, 0.8], [0.5, 1]]}]}},
//   "defaultState": "pop"
// A track animates one property of the node at path (relative to the animator's node, "" for
// itself): anchoredPosition, localPosition, localScale, rotation, sizeDelta, alpha, color,
// fillAmount or active. Between two keys the value follows the track's curve; past the last
// key it holds. A looping state wraps around. The clip advances on the game clock in Update,
// so disabling the component stops it where it stands and enabling resumes it; a node that is
// deactivated starts over from the default state when it comes back.
class Animator : public Component {
 public:
  // Starts a state from its beginning; a state that is already playing goes on. The empty
  // name restarts the current state (or the default one) from its beginning.
  void Play(std::string_view state);
  const std::string& CurrentState() const { return current_; }
  bool IsPlaying() const { return playing_; }
  // Seconds into the current state.
  float StateTime() const { return time_; }
  bool HasState(std::string_view state) const { return states_.find(state) != states_.end(); }

  std::string_view TypeName() const override { return "Animator"; }
  void Load(const nlohmann::json& props, const LayoutContext& ctx) override;
  void Dump(nlohmann::json& out) const override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  enum class Property {
    AnchoredPosition,
    LocalPosition,
    LocalScale,
    Rotation,
    SizeDelta,
    Alpha,
    Color,
    FillAmount,
    Active
  };
  struct Key {
    float time;
    std::array<float, 4> value;
  };
  struct Track {
    std::string path;
    Property property;
    Ease ease;
    std::vector<Key> keys;  // by time
    Ref<Node> node;         // resolved when the state starts
    Ref<Graphic> graphic;
  };
  struct Clip {
    float duration = 0;
    bool loop = false;
    std::vector<Track> tracks;
  };

  bool ReadClip(const std::string& name, const nlohmann::json& desc, Clip& clip) const;
  bool ReadTrack(const std::string& state, const nlohmann::json& desc, Track& track) const;
  static std::optional<std::array<float, 4>> ReadValue(Property property, const nlohmann::json& value);
  void StartState(const std::string& name);
  void Apply();
  static std::array<float, 4> Sample(const Track& track, float time);
  static void Write(Track& track, const std::array<float, 4>& value);

  std::map<std::string, Clip, std::less<>> states_;
  std::string defaultState_;
  std::string current_;
  float time_ = 0;
  bool playing_ = false;
};

}  // namespace engine
