#pragma once

#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/core/TaskType.h"
#include "game/tasks/Task.h"

namespace game {

class PopWindow;
class TaskController;

// The achievements pop-up: a tab of daily tasks with the countdown to local midnight and a tab
// of main tasks, each a list of rows sorted with the most advanced open tasks first, and red
// points on the tabs and on the main page's button while something can be claimed. It also
// routes the hub's task reports to the rows.
class Achievements : public engine::Component, public engine::SingleInstance<Achievements> {
 public:
  static constexpr const char* kCountdownPrefix = "Actualizar en: ";

  std::vector<Task> dailyTasks, maintasks;
  engine::Node* dailyContents = nullptr;
  engine::Node* mainContents = nullptr;
  engine::Text* timeLeftToday = nullptr;
  std::vector<TaskController*> dailyTaskContollers, mainTaskControllers;
  engine::RoutineHandle timeCd;
  engine::Button* dailyBtn = nullptr;
  engine::Button* MainBtn = nullptr;
  engine::Button* closeBtn = nullptr;
  engine::Node* dailyRedP = nullptr;
  engine::Node* mainRedP = nullptr;
  engine::Node* homeRedP = nullptr;
  bool haveClaimable_daily = false, haveClaimable_main = false;
  PopWindow* window = nullptr;
  // Rows are added from these when a task list holds more tasks than the layout has rows.
  std::string dailyRowPrefab = "task_row_daily", mainRowPrefab = "task_row_main";

  // Reads the task lists, binds the rows and becomes the one listener of task reports. Runs
  // first in the game manager's start-up; without a page in the scene the reports are logged.
  static void Init();
  void OnTaskChanged(TaskType taskType, int32_t taskId, int32_t change);

  void Show();
  void Hide();
  void OnDailyClick();
  void OnMainClick();

  void refreshTasks(TaskType taskType);
  void refreshDailyTasks();
  void refreshMainTasks();
  // Most advanced open tasks first, completed ones last; ties by id.
  static void Sort(std::vector<TaskController*>& taskDesps);
  void refreshRedPoint(TaskType taskType);
  // "Actualizar en" with the time to local midnight, by the wall clock, while the pop-up is open.
  engine::Routine countDownTime();

  std::string_view TypeName() const override { return "Achievements"; }
  void Load(const nlohmann::json& props, const engine::LayoutContext& ctx) override;
  void Dump(nlohmann::json& out) const override;

 protected:
  void Awake() override;

 private:
  // Selects the tab of that list: its button, its list refreshed, the countdown with the daily one.
  void ShowTab(TaskType type);
  void init();
  void bindRows(std::vector<TaskController*>& rows, const std::vector<Task>& tasks, TaskType type);
  void refreshList(std::vector<TaskController*>& rows, TaskType type);
  engine::Node* listOf(TaskType type) const;
  engine::Node* dailyList_ = nullptr;  // the containers of the rows
  engine::Node* mainList_ = nullptr;
};

}  // namespace game
