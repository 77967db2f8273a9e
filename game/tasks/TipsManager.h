#pragma once

#include <optional>
#include <queue>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "engine/ui/Image.h"
#include "game/tasks/Notification.h"

namespace game {

// Slide-in banners, one at a time: callers queue a record and the manager's routine shows each
// for three seconds in the order queued. The component sits on the banner itself.
class TipsManager : public engine::Component, public engine::SingleInstance<TipsManager> {
 public:
  static constexpr float kShowSeconds = 3;

  std::queue<Notification> notificationQueue;
  engine::Image* frame = nullptr;
  std::string taskBg, hardBg, veryHardBg;  // sprites of frame per banner kind
  engine::Node* task = nullptr;
  engine::Node* hard = nullptr;
  engine::Node* veryhard = nullptr;

  // Only queues: the banner appears when its turn comes.
  void Show(TipType tipType, std::string content);
  void ShowNotify(const Notification& notify);

  std::string_view TypeName() const override { return "TipsManager"; }
  void Load(const nlohmann::json& props, const engine::LayoutContext& ctx) override;
  void Dump(nlohmann::json& out) const override;

 protected:
  void Awake() override { ClaimInstance(); }
  // Routines stop with the node, so the queue resumes whenever it is active again.
  void OnEnable() override;

 private:
  engine::Routine checkHaveNotification();

  // Where the layout puts a task's banner, read before the first banner moves it.
  struct Placement {
    float y;
    engine::Vec3 scale;
  };
  std::optional<Placement> taskPlacement_;
};

}  // namespace game
