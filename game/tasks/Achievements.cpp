/*
 * Drives a pop-up with a daily and a main list of task rows and keeps its red points in step with
 * what can be claimed. Load collects the rows and Awake claims the instance; Init needs both done,
 * as it binds the tasks to those rows and registers for task reports. A report goes to the row
 * with its id, while opening the page or changing tabs refreshes a whole list: redraw, sort,
 * reorder the nodes, fit the height, update the red points. Show also starts a routine that
 * rewrites the countdown each second until Hide stops it.
 */
#include "game/tasks/Achievements.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Layout.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/ScrollRect.h"
#include "game/core/MessageCenter.h"
#include "game/home/PopWindow.h"
#include "game/services/MusicController.h"
#include "game/services/TimeUtils.h"
#include "game/tasks/TaskController.h"

namespace game {
namespace {

constexpr int64_t kDaySeconds = 86400;

const char* FamilyName(TaskType type) { return type == TaskType::Daily ? "daily" : "main"; }

// The seconds from now to the next local midnight, with their fraction.
double SecondsLeftToday() {
  int64_t midnight = VESK::TimeUtils::GetLocalCurrentDateSeconds() + kDaySeconds;
  int64_t nowMicros = engine::Runtime::Get().clock.UtcNowMicros();
  // The difference is taken in whole microseconds and divided last: 1500000 left gives 1.5
  // seconds.
  return double(midnight * engine::Clock::kMicros - nowMicros) / double(engine::Clock::kMicros);
}

void SetSelected(engine::Button* tab, bool on) {
  if (!tab) return;
  if (engine::Node* selected = tab->GetNode()->Find("selected")) selected->SetActive(on);
}

// The list's content is as tall as its active rows, so that it scrolls exactly over them.
void FitContent(engine::Node* list) {
  if (!list) return;
  auto* grid = list->GetComponent<engine::GridLayoutGroup>();
  if (!grid) return;
  int rows = 0;
  // Rows that bindRows has hidden are inactive and take no height.
  for (size_t i = 0; i < list->ChildCount(); ++i) rows += list->Child(i)->ActiveSelf() ? 1 : 0;
  engine::Padding pad = grid->GetPadding();
  // Three rows 100 high with a spacing of 10 and a padding of 5 above and below give 10 + 300 + 20
  // = 330. The max keeps an empty list from subtracting a spacing.
  float height =
      pad.top + pad.bottom + float(rows) * grid->CellSize().y + float(std::max(rows - 1, 0)) * grid->Spacing().y;
  list->SizeDelta({list->SizeDelta().x, height});
  grid->Rebuild();
}

}  // namespace

void Achievements::Awake() {
  if (!ClaimInstance()) return;
  // A window named in the layout wins; otherwise the one on the page's own node is used, and
  // without either the page is simply switched on and off.
  if (!window) window = GetNode()->GetComponent<PopWindow>();
  if (dailyBtn) {
    dailyBtn->SetListener([this] { OnDailyClick(); });
  }
  if (MainBtn) {
    MainBtn->SetListener([this] { OnMainClick(); });
  }
  if (closeBtn) {
    closeBtn->SetListener([this] { Hide(); });
  }
}

void Achievements::Init() {
  if (auto* page = Instance()) {
    page->init();
    return;
  }
  engine::Log::Info("the scene has no achievements page: task progress is only logged");
  MessageCenter::OnTaskChanged.Assign([](TaskType type, int32_t taskId, int32_t change) {
    engine::Log::Info(engine::Log::Cat("task progress: ", FamilyName(type), " ", taskId, " +", change));
  });
}

void Achievements::init() {
  // Only the tasks are kept, since TaskList::Load has already logged the errors.
  dailyTasks = TaskList::Load(TaskType::Daily).tasks;
  maintasks = TaskList::Load(TaskType::Main).tasks;
  bindRows(dailyTaskContollers, dailyTasks, TaskType::Daily);
  bindRows(mainTaskControllers, maintasks, TaskType::Main);
  refreshDailyTasks();
  refreshMainTasks();
  // The listener can outlive the page, so it holds a Ref and drops the report when the page is
  // gone. It is registered last, when the rows already have their tasks.
  engine::Ref<Achievements> self(this);
  MessageCenter::OnTaskChanged.Assign([self](TaskType type, int32_t taskId, int32_t change) {
    if (auto* page = self.Get()) page->OnTaskChanged(type, taskId, change);
  });
}

engine::Node* Achievements::listOf(TaskType type) const { return type == TaskType::Daily ? dailyList_ : mainList_; }

void Achievements::bindRows(std::vector<TaskController*>& rows, const std::vector<Task>& tasks, TaskType type) {
  engine::Node* list = listOf(type);
  // The layout holds one row per task; a list that grew gets rows from the prefab, one that
  // shrank hides the rows left over.
  while (rows.size() < tasks.size()) {
    // Without a list node nothing is made, and the missing row then ends the loop, which could
    // otherwise never finish.
    engine::Node* made =
        list ? engine::Layouts::Instantiate(type == TaskType::Daily ? dailyRowPrefab : mainRowPrefab, list) : nullptr;
    auto* row = made ? made->GetComponent<TaskController>() : nullptr;
    if (!row) {
      // The index rows.size() is the first task still without a row. That task and the ones after
      // it stay unbound.
      engine::Log::Error(engine::Log::Cat("the achievements page has no row for ", FamilyName(type), " task ",
                                          tasks[rows.size()].id, ": it is not shown"));
      break;
    }
    engine::Log::Warning(engine::Log::Cat("the achievements page's layout has no row for ", FamilyName(type), " task ",
                                          tasks[rows.size()].id, ": one is added"));
    rows.push_back(row);
  }
  // Hiding comes before the resize, which drops the pointers to the surplus rows. With 5 rows and
  // 3 tasks, rows 3 and 4 are hidden and the vector keeps 3.
  for (size_t i = tasks.size(); i < rows.size(); ++i) rows[i]->GetNode()->SetActive(false);
  rows.resize(std::min(rows.size(), tasks.size()));
  for (size_t i = 0; i < rows.size(); ++i) {
    // Binding goes by position, but later sorting moves the rows, so from then on a row is found
    // by its taskId and not by its index.
    rows[i]->SetData(type, tasks[i]);
    rows[i]->GetNode()->Name("task " + std::to_string(tasks[i].id));
  }
}

void Achievements::OnTaskChanged(TaskType taskType, int32_t taskId, int32_t change) {
  auto& rows = taskType == TaskType::Daily ? dailyTaskContollers : mainTaskControllers;
  auto row = std::find_if(rows.begin(), rows.end(), [taskId](TaskController* r) { return r->taskId == taskId; });
  // The row stores the progress, so a report for an id without a row changes no count.
  if (row != rows.end()) (*row)->OnTaskChanged(change);
  refreshRedPoint(taskType);
}

void Achievements::Show() {
  refreshDailyTasks();
  // Stops a countdown left from an earlier Show, so that two routines never write the same label.
  timeCd.Stop();
  // The page opens on the daily tab whichever tab was selected last; the click sound comes with
  // it.
  OnDailyClick();
  for (engine::Node* list : {dailyContents, mainContents})
    if (auto* scroll = list ? list->GetComponent<engine::ScrollRect>() : nullptr) scroll->NormalizedPosition({0, 1});
  engine::Ref<Achievements> self(this);
  // The countdown starts when the show animation is over, or at once without a window. The page
  // may be destroyed in between, hence the Ref. The handle is kept in timeCd so that Hide can stop
  // the routine.
  auto onShown = [self] {
    if (auto* page = self.Get()) page->timeCd = page->StartRoutine(page->countDownTime());
  };
  if (window) {
    window->DoPopShowAnimation(nullptr, onShown);
  } else {
    GetNode()->SetActive(true);
    onShown();
  }
}

void Achievements::Hide() {
  MusicController::PlayMusicByName("button", 1, 1);
  timeCd.Stop();
  if (window)
    window->DoPopHideAnimation();
  else
    GetNode()->SetActive(false);
}

void Achievements::OnDailyClick() { ShowTab(TaskType::Daily); }

void Achievements::OnMainClick() { ShowTab(TaskType::Main); }

void Achievements::ShowTab(TaskType type) {
  bool daily = type == TaskType::Daily;
  MusicController::PlayMusicByName("button", 1, 1);
  SetSelected(dailyBtn, daily);
  SetSelected(MainBtn, !daily);
  if (timeLeftToday) timeLeftToday->GetNode()->SetActive(daily);
  // The list is refreshed before its contents are switched on, so it appears already sorted.
  if (daily) {
    refreshDailyTasks();
  } else {
    refreshMainTasks();
  }
  if (mainContents) mainContents->SetActive(!daily);
  if (dailyContents) dailyContents->SetActive(daily);
}

void Achievements::refreshTasks(TaskType taskType) {
  if (taskType == TaskType::Main)
    refreshMainTasks();
  else
    refreshDailyTasks();
}

void Achievements::refreshDailyTasks() { refreshList(dailyTaskContollers, TaskType::Daily); }

void Achievements::refreshMainTasks() { refreshList(mainTaskControllers, TaskType::Main); }

void Achievements::refreshList(std::vector<TaskController*>& rows, TaskType type) {
  // RefreshView computes the TotalCompletion that Sort compares, so it has to run on every row
  // before the sort.
  for (auto* row : rows) row->RefreshView();
  Sort(rows);
  for (size_t i = 0; i < rows.size(); ++i) {
    rows[i]->RefreshView();
    // The vector's order is carried over to the nodes, whose order under the list is what the grid
    // lays out.
    rows[i]->GetNode()->SetSiblingIndex(int(i));
  }
  FitContent(listOf(type));
  refreshRedPoint(type);
}

void Achievements::Sort(std::vector<TaskController*>& taskDesps) {
  std::stable_sort(taskDesps.begin(), taskDesps.end(), [](const TaskController* a, const TaskController* b) {
    bool aDone = a->isTaskCompleted(), bDone = b->isTaskCompleted();
    // When just one of the two is completed, a goes first exactly if b is the completed one.
    if (aDone != bDone) return bDone;
    // With open tasks at 0.3 (id 1), 1.0 (id 7) and 1.0 (id 4) the order is 4, 7, 1. A claimable
    // task has a fill of 1 and so leads the list. Completed tasks skip this test and go by id.
    if (!aDone && a->TotalCompletion != b->TotalCompletion) return a->TotalCompletion > b->TotalCompletion;
    return a->taskId < b->taskId;
  });
}

void Achievements::refreshRedPoint(TaskType taskType) {
  auto anyClaimable = [](const std::vector<TaskController*>& rows) {
    return std::any_of(rows.begin(), rows.end(), [](const TaskController* row) { return row->canClaim(); });
  };
  // Only the flag of the given family is worked out again; the other keeps its last value. The
  // home point needs both: it stays lit after the last daily claim while a main task can still be
  // claimed.
  if (taskType == TaskType::Daily)
    haveClaimable_daily = anyClaimable(dailyTaskContollers);
  else
    haveClaimable_main = anyClaimable(mainTaskControllers);
  if (dailyRedP) dailyRedP->SetActive(haveClaimable_daily);
  if (mainRedP) mainRedP->SetActive(haveClaimable_main);
  if (homeRedP) homeRedP->SetActive(haveClaimable_daily || haveClaimable_main);
}

engine::Routine Achievements::countDownTime() {
  const auto& clock = engine::Runtime::Get().clock;
  engine::LocalDate day = clock.LocalToday();
  // The loop has no end of its own and runs until timeCd is stopped.
  while (true) {
    // Read from the wall clock each second, as the daily page is: a midnight passed with the
    // pop-up open brings the new day's tasks and countdown, a clock set back the longer wait.
    if (engine::LocalDate today = clock.LocalToday(); today != day) {
      // Remembering the new day makes the refresh run once per change of date. The rows' daily
      // keys contain the date, so the refresh shows the new day's counts.
      day = today;
      refreshDailyTasks();
    }
    if (timeLeftToday)
      timeLeftToday->SetText(kCountdownPrefix +
                             VESK::TimeUtils::SecondTimeFormatToString(static_cast<int64_t>(SecondsLeftToday()),
                                                                       VESK::TimeUtils::TIME_FORMAT_TYPE::HHMMSS));
    // The cast above drops the fraction, so 59.8 seconds left are shown as 59.
    co_await engine::WaitSeconds{1};
  }
}

void Achievements::Load(const nlohmann::json& props, const engine::LayoutContext& ctx) {
  Component::Load(props, ctx);
  dailyContents = ctx.Optional(GetNode(), props, "dailyContents");
  mainContents = ctx.Optional(GetNode(), props, "mainContents");
  timeLeftToday = ctx.Optional<engine::Text>(GetNode(), props, "timeLeftToday");
  dailyBtn = ctx.Optional<engine::Button>(GetNode(), props, "dailyBtn");
  MainBtn = ctx.Optional<engine::Button>(GetNode(), props, "MainBtn");
  closeBtn = ctx.Optional<engine::Button>(GetNode(), props, "closeBtn");
  dailyRedP = ctx.Optional(GetNode(), props, "dailyRedP");
  mainRedP = ctx.Optional(GetNode(), props, "mainRedP");
  homeRedP = ctx.Optional(GetNode(), props, "homeRedP");
  window = ctx.Optional<PopWindow>(GetNode(), props, "window");
  dailyRowPrefab = engine::layout::Get<std::string>(props, "dailyRowPrefab", dailyRowPrefab);
  mainRowPrefab = engine::layout::Get<std::string>(props, "mainRowPrefab", mainRowPrefab);
  // The rows are the task rows of each list, in the layout's order.
  auto rowsOf = [](engine::Node* list, std::vector<TaskController*>& rows) {
    // Cleared first, so that loading again does not list a row twice.
    rows.clear();
    if (!list) return;
    for (size_t i = 0; i < list->ChildCount(); ++i)
      if (auto* row = list->Child(i)->GetComponent<TaskController>()) rows.push_back(row);
  };
  // These two properties name the container nodes, not the rows; bindRows adds missing rows to the
  // same nodes.
  dailyList_ = ctx.Optional(GetNode(), props, "dailyTaskContollers");
  mainList_ = ctx.Optional(GetNode(), props, "mainTaskControllers");
  rowsOf(dailyList_, dailyTaskContollers);
  rowsOf(mainList_, mainTaskControllers);
}

void Achievements::Dump(nlohmann::json& out) const {
  Component::Dump(out);
  // These are the flags of the last red point refresh, not worked out anew for the dump.
  out["haveClaimable_daily"] = haveClaimable_daily;
  out["haveClaimable_main"] = haveClaimable_main;
}

}  // namespace game
