#pragma once

#include "engine/core/Routine.h"
#include "engine/scene/Component.h"
#include "engine/ui/Image.h"

namespace game {

// The first scene's progress bar: it creeps to a quarter, then follows the home scene's load and
// lets it in once the load is far enough.
class LoadingScene : public engine::Component {
 public:
  static constexpr const char* kHomeScene = "main";
  static constexpr float kCreep = 0.25f, kStepMin = 0.005f, kStepMax = 0.007f, kLoadOffset = 0.75f, kActivateAt = 0.9f;

  engine::Image* slider = nullptr;  // filled; its fill amount is the progress

  engine::Routine checkConfig();

  std::string_view TypeName() const override { return "LoadingScene"; }
  void Load(const nlohmann::json& props, const engine::LayoutContext& ctx) override;

 protected:
  void Start() override;

 private:
  void set(float progress);
};

}  // namespace game
