#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/TaskType.h"
#include "game/tasks/Task.h"

namespace game {

// One row of the achievements page: the counter of its task in the preference store, whether it
// can be claimed, the claim with its coins, and the row's look. A daily task counts from 0 each
// local day; a main task walks through its stages.
class TaskController : public engine::Component {
 public:
  static constexpr float kAfterClaimSeconds = 0.2f;
  static constexpr int32_t kClaimsTaskId = 6;  // the daily task that counts the other claims
  static constexpr const char* kCompletedText = "¡Tarea completada!";

  Task currTask;
  TaskType taskType = TaskType::Daily;
  int32_t taskId = 0;
  int32_t currState = 0;  // main: the current stage
  float TotalCompletion = 0;
  std::vector<int32_t> mainConditions;

  // The view (layout).
  engine::Image* pro = nullptr;
  engine::Text* coinNum = nullptr;
  engine::Text* taskDesp = nullptr;
  engine::Text* proDesp = nullptr;
  engine::Text* mainState = nullptr;
  engine::Button* daily_Go = nullptr;
  engine::Button* daily_Claim = nullptr;
  engine::Node* daily_Claimed = nullptr;
  engine::Node* main_noClaim = nullptr;
  engine::Button* main_claim = nullptr;
  engine::Node* main_claimed = nullptr;

  void SetData(TaskType type, const Task& task);
  // Adds a reported change to the counter; the first time the task becomes claimable (per day,
  // per stage) its banner is queued.
  void OnTaskChanged(int32_t change);

  bool canClaim() const;
  bool isTaskCompleted() const;
  // Main: the highest stage reached, or the one after it once it is claimed.
  int32_t getCurrState() const;
  int32_t getDailyTaskCount() const;
  int32_t getCurrMainTaskCount() const;
  void changeTaskCount_daily(int32_t to);
  void changeTaskCount_main(int32_t to);
  bool isDailyStateClaimed() const;
  bool isMainStateClaimed(int32_t state) const;
  void stateClaimed_daily();
  void stateClaimed_main(int32_t state);
  int32_t getClaimedStateCnt() const;
  int32_t getRewardCoin_daily() const;
  int32_t getRewardCoin_main(int32_t state) const;
  bool thisTaskTipsHaveShowd() const;
  void thisTaskTipShowd();
  int32_t stageCount() const { return static_cast<int32_t>(mainConditions.size()); }

  void OnClaimClick();
  void OnDailyGoClick();

  void RefreshView();
  void refresh_Daily();
  void refresh_Main();
  std::string getTaskDesp() const;

  // Today's local date as the daily keys write it: 2023-3-7-.
  static std::string datePart();

  std::string_view TypeName() const override { return "TaskController"; }
  void Load(const nlohmann::json& props, const engine::LayoutContext& ctx) override;
  void Dump(nlohmann::json& out) const override;

 protected:
  void Awake() override;

 private:
  std::string countKey() const;
  std::string claimedKey(int32_t state) const;
  std::string showdKey() const;
  int32_t dailyTarget() const;
  void parseConditions();
};

}  // namespace game
