#pragma once

#include <cstdint>
#include <string>

#include "engine/scene/Component.h"
#include "engine/ui/Text.h"

namespace game {

// A label counting down to the end of a time window that starts at the Unix second stored under
// countdownStartKey and lasts countdownSeconds. It works from its scene settings alone.
class UICountDown : public engine::Component {
 public:
  static constexpr int kFramesPerRefresh = 32;

  engine::Text* countdownText = nullptr;
  std::string countdownStartKey;
  int countdownSeconds = 0;
  bool dismissSelfCountdownEnd = false;
  // 64 bits: a start near the end of the 32-bit range plus the window must not overflow.
  int64_t endTimeStamp = 0;
  int sampleFrameCnt = 0;

  std::string_view TypeName() const override { return "UICountDown"; }
  void Load(const nlohmann::json& props, const engine::LayoutContext& ctx) override;

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  void Refresh();
};

}  // namespace game
